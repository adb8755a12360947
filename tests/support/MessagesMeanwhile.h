#pragma once

// A message service that runs one step while its first box is open, then answers as the
// service it wraps: what another program does while the user reads a question. For its
// lifetime it stands in Services().Messages.

#include "Services.h"

#include <functional>
#include <utility>

class TMessagesMeanwhile final : public IMessages {
public:
  TMessagesMeanwhile(std::function<void()> meanwhile)
      : FInner(*Services().Messages), FMeanwhile(std::move(meanwhile))
  {
    Services().Messages = this;
  }
  ~TMessagesMeanwhile() override { Services().Messages = &FInner; }
  TMessagesMeanwhile(const TMessagesMeanwhile&) = delete;
  TMessagesMeanwhile& operator=(const TMessagesMeanwhile&) = delete;

  int MessageBox(const QString& text, const QString& caption, int flags) override
  {
    RunOnce();
    return FInner.MessageBox(text, caption, flags);
  }
  int MessageDlg(const QString& text, TMsgDlgType type, int buttons) override
  {
    RunOnce();
    return FInner.MessageDlg(text, type, buttons);
  }
  void Beep() override { FInner.Beep(); }

private:
  void RunOnce()
  {
    if (FMeanwhile)
      std::exchange(FMeanwhile, {})();
  }
  IMessages& FInner;
  std::function<void()> FMeanwhile;
};
