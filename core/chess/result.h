// A value or an error, reported by value (std::expected is C++23; this is the subset we need).
#pragma once

#include <utility>
#include <variant>

namespace pawnforge {

// Wrapping the error in its own type lets Result tell an error from a value even when T and E
// could convert into each other.
template <class E>
struct Failure {
  E error;
};

// The argument is decayed, so a string literal yields Failure<const char*>, which the converting
// constructor then turns into E.
template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  Result(Failure<F> failure) : state_(std::in_place_index<1>, E(std::move(failure.error))) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Reading the wrong alternative throws std::bad_variant_access, so check ok() first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // Lets std::move(result).value() move the value out of a temporary Result.
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace pawnforge
