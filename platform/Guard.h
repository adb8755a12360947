#pragma once

// Every entry from Qt into our code (slot, event override, timer) runs inside Guard():
// an exception abandons that one command and is shown in the error box with the
// application title, and never unwinds through Qt's frames.

#include <QObject>

#include <functional>
#include <utility>

// Runs fn; returns false when it ended with an exception (already shown to the user).
bool Guard(const std::function<void()>& fn);

// Shows the error box of the default handler (failure text, application title).
void ShowDefaultError(const QString& text);

// connect() whose slot runs inside Guard().
template <typename Sender, typename Signal, typename Fn>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, QObject* context, Fn fn)
{
  return QObject::connect(sender, signal, context, [fn = std::move(fn)](auto&&... args) {
    Guard([&] { fn(std::forward<decltype(args)>(args)...); });
  });
}
