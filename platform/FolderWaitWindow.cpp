#include "FolderWaitWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

QString FolderWaitedText(qint64 ms)
{
  return QStringLiteral("Gewartet: %1 s").arg(ms / 1000);
}

TFolderWaitWindow::TFolderWaitWindow(const QString& text, std::function<bool()> tryOnce, QWidget* parent)
    : QDialog(parent), FTryOnce(std::move(tryOnce))
{
  setWindowTitle(QStringLiteral("Bitte warten"));
  setWindowModality(Qt::ApplicationModal);
  // The window has no question to answer: only "Abbrechen" (or its closing) ends it early.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  FText = new QLabel(text, this);
  FText->setWordWrap(true);
  FText->setMinimumWidth(420);
  layout->addWidget(FText);
  FWaited = new QLabel(FolderWaitedText(0), this);
  layout->addWidget(FWaited);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  FCancel->setAutoDefault(false);
  buttons->addWidget(FCancel);
  layout->addLayout(buttons);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  FSince.start();
  FTimer.setInterval(PollMs);
  connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
  FTimer.start();
}

void TFolderWaitWindow::Poll()
{
  if (FHad || FFailure)
    return;
  FWaited->setText(FolderWaitedText(FSince.elapsed()));
  try {
    FHad = FTryOnce();
  } catch (...) {
    // No exception crosses the event loop: it ends the wait and is thrown after it.
    FFailure = std::current_exception();
    FTimer.stop();
    reject();
    return;
  }
  if (FHad) {
    FTimer.stop();
    accept();
  }
}

bool TFolderWaitWindow::Outcome() const
{
  if (FFailure)
    std::rethrow_exception(FFailure);
  return FHad;
}

QString TFolderWaitWindow::Text() const
{
  return FText->text();
}

QString TFolderWaitWindow::WaitedText() const
{
  return FWaited->text();
}

bool TRealFolderWait::WaitUntilFree(const QString& text, const std::function<bool()>& tryOnce)
{
  // Over the window the user works in, if there is one (the start has none yet).
  QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  TFolderWaitWindow window(text, tryOnce, over);
  window.exec();
  return window.Outcome();
}
