// A scrolling list that follows its current item: after each draw the list scrolls just enough
// to show the element marked current, without moving the page around it.
import { useLayoutEffect, useRef } from 'preact/hooks';

export function useKeepCurrentInView<T extends HTMLElement>(currentSelector: string, key: unknown) {
  const list = useRef<T>(null);
  useLayoutEffect(() => {
    const box = list.current;
    const current = box?.querySelector<HTMLElement>(currentSelector);
    if (!box || !current) return;
    const top = current.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
    const bottom = top + current.getBoundingClientRect().height;
    if (top < box.scrollTop) box.scrollTop = top;
    else if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight;
  }, [key]);
  return list;
}
