#pragma once

// The real folder-wait service: a small window that says what the program waits for, with
// "Abbrechen". It runs its own event loop, so every window of the program keeps painting,
// and is application-modal, so no other window takes input meanwhile; a timer tries the
// lock again every short while and the window closes by itself once it is had.

#include "Services.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;

class TFolderWaitWindow : public QDialog {
public:
  TFolderWaitWindow(const QString& text, std::function<bool()> tryOnce, QWidget* parent = nullptr);

  // One look at the lock (the timer's tick, public so a test drives it): closes the window
  // as accepted once tryOnce answers true, or with the exception it threw.
  void Poll();
  // After exec(): an exception of tryOnce, rethrown; else whether the lock was had.
  bool Outcome() const;

  QPushButton* CancelButton() const { return FCancel; }
  QString Text() const;
  QString WaitedText() const;

  static constexpr int PollMs = 100;

private:
  std::function<bool()> FTryOnce;
  QLabel* FText = nullptr;
  QLabel* FWaited = nullptr;
  QPushButton* FCancel = nullptr;
  QTimer FTimer;
  QElapsedTimer FSince;
  std::exception_ptr FFailure;
  bool FHad = false;
};

// "Gewartet: 12 s" for the seconds waited so far.
QString FolderWaitedText(qint64 ms);

class TRealFolderWait final : public IFolderWait {
public:
  bool WaitUntilFree(const QString& text, const std::function<bool()>& tryOnce) override;
};
