#pragma once

// Every entry from Qt into our code (slot, event override, timer) runs inside Guard():
// an exception abandons that one command and is shown in the error box, titled as every
// error box of the programs ("Fehlermeldung"), and never unwinds through Qt's frames.

#include <QObject>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Runs fn; returns false when it ended with an exception (already shown to the user).
bool Guard(const std::function<void()>& fn);

// Shows the error box of the default handler (failure text, "Fehlermeldung").
void ShowDefaultError(const QString& text);

// The German text the user reads for an exception: our own exceptions carry it; the
// library's (std::out_of_range, std::filesystem_error, ...) speak English and name code,
// so they read as a system reason where they carry one, else as an unexpected fault.
QString ErrorMessage(const std::exception& e);

namespace GuardDetail {

template <typename Fn, typename Tuple, std::size_t... I>
constexpr bool InvocableWith(std::index_sequence<I...>)
{
  return std::is_invocable_v<Fn&, std::tuple_element_t<I, Tuple>...>;
}

// Calls fn with as many of the signal's leading arguments as it takes, the way a plain
// connect() lets a slot ignore trailing arguments (including Qt's private-signal tag).
template <std::size_t N, typename Fn, typename Tuple>
void CallWithLeading(Fn& fn, Tuple& args)
{
  if constexpr (InvocableWith<Fn, Tuple>(std::make_index_sequence<N>{})) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      fn(std::get<I>(args)...);
    }(std::make_index_sequence<N>{});
  } else {
    static_assert(N > 0, "the handler cannot take the arguments of this signal");
    if constexpr (N > 0)
      CallWithLeading<N - 1>(fn, args);
  }
}

} // namespace GuardDetail

// connect() whose slot runs inside Guard().
template <typename Sender, typename Signal, typename Fn>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, QObject* context, Fn fn)
{
  return QObject::connect(sender, signal, context, [fn = std::move(fn)](auto&&... args) mutable {
    auto tuple = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
    Guard([&] { GuardDetail::CallWithLeading<sizeof...(args)>(fn, tuple); });
  });
}

// The same for a member function of the receiver: GuardedConnect(button, &TButton::OnClick,
// this, &TForm::btnOKClick).
template <typename Sender, typename Signal, typename Receiver, typename R, typename... A>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, Receiver* receiver,
                                       R (Receiver::*method)(A...))
{
  return GuardedConnect(sender, signal, receiver, [receiver, method](A... args) {
    (receiver->*method)(std::forward<A>(args)...);
  });
}
