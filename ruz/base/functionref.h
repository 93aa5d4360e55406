#ifndef RUZ_BASE_FUNCTIONREF_H
#define RUZ_BASE_FUNCTIONREF_H

#include <memory>
#include <type_traits>
#include <utility>

#include "ruz/base/object.h"

namespace RUZ {

template <class Signature>
class FunctionRef;

// A reference to a callable of the signature R(Args...): the callable's
// address and a function that calls it with its own type, two words passed
// by value, allocating nothing. It refers to the callable and must not
// outlive it, so it serves as a parameter, not as something kept.
template <class R, class... Args>
class FunctionRef<R(Args...)> : public Object {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& callable) noexcept
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
          call_([](void* c, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(c))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void* callable_;
    R (*call_)(void*, Args...);
};

}  // namespace RUZ

#endif
