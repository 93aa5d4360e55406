#ifndef RUZ_BASE_FUNCTIONREF_H
#define RUZ_BASE_FUNCTIONREF_H

#include <memory>
#include <type_traits>
#include <utility>

#include "ruz/base/object.h"

/// @file
/// FunctionRef, a non-owning reference to a callable, passed by value.

namespace RUZ {

/// A reference to a callable; only the form for a function signature,
/// `FunctionRef<R(Args...)>`, is defined.
template <class Signature>
class FunctionRef;

/// A reference to a callable of the signature R(Args...): the callable's
/// address and a function that calls it with its own type, two words passed
/// by value, allocating nothing. It refers to the callable and must not
/// outlive it, so it serves as a parameter, not as something kept.
template <class R, class... Args>
class FunctionRef<R(Args...)> : public Object {
public:
    /// Refers to `callable`, which stays the caller's and must outlive every
    /// call through this reference (a temporary lambda passed as an argument
    /// lives until the called function returns). Nothing is copied or
    /// allocated.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& callable)
    noexcept
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* c, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(c))(std::forward<Args>(args)...);
          }) {}

    /// Calls the callable with `args` and returns its result; whatever the
    /// callable throws passes on.
    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void* callable_;
    R (*call_)(void*, Args...);
};

}  // namespace RUZ

#endif
