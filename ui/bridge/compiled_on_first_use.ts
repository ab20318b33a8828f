// A shape check compiled when it is first used: compiling every check while the page loads held
// its first screen back by a few hundred milliseconds, and they only read server answers.
export function compiledOnFirstUse<T>(compile: () => (value: unknown) => boolean): (value: unknown) => value is T {
  let check: ((value: unknown) => boolean) | null = null;
  return (value: unknown): value is T => (check ??= compile())(value);
}
