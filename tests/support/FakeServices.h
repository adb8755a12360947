#pragma once

// Fakes of every platform service. A test creates one TFakeServices; for its lifetime the
// fakes are what Services() returns, and the previous bundle comes back afterwards.
//
//   TFakeServices fake;
//   fake.Messages.Answers.push_back(ID::YES);
//   ... code under test asks a question ...
//   EXPECT_EQ(fake.Messages.Boxes.size(), 1u);

#include "Services.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <vector>

class TFakeMessages final : public IMessages {
public:
  struct TBox {
    QString Text;
    QString Caption;     // MessageBox: as given; MessageDlg: the caption of its type
    int Flags = 0;       // MessageBox: MB:: flags; MessageDlg: the buttons
    bool IsDlg = false;  // true for MessageDlg
    TMsgDlgType Type = TMsgDlgType::mtCustom;
  };

  std::vector<TBox> Boxes;
  std::deque<int> Answers;    // taken front first, one per box
  int DefaultAnswer = ID::OK; // when Answers is empty
  int Beeps = 0;

  int MessageBox(const QString& text, const QString& caption, int flags) override;
  int MessageDlg(const QString& text, TMsgDlgType type, int buttons) override;
  void Beep() override { ++Beeps; }

  const TBox& Last() const { return Boxes.back(); }
  QStringList Texts() const;

private:
  int Answer();
};

class TFakeSound final : public ISound {
public:
  struct TPlay {
    QString Name;
    bool Loop = false;
  };
  std::vector<TPlay> Plays;
  int Stops = 0;
  bool Playing = false;
  QString Current;

  // False stands for a desktop without an audio output.
  bool Output = true;

  void Play(const QString& resourceName, bool loop = false) override;
  void Stop() override;
  bool HasOutput() override { return Output; }
};

class TFakeDialogs final : public IDialogs {
public:
  using TScript = std::function<int(QDialog&)>;
  // Each shown form takes the next script (front first), else DefaultResult.
  std::deque<TScript> Scripts;
  int DefaultResult = MR::Cancel;
  QStringList Shown; // objectName() or class name of every form shown

  void PushResult(int result);
  void Push(TScript script) { Scripts.push_back(std::move(script)); }
  int RunModal(QDialog& form) override;
};

class TFakeFileDialogs final : public IFileDialogs {
public:
  struct TCall {
    QString Kind; // "open", "save", "dir"
    QString Caption;
    QString Dir;
    QString Filter;
  };
  std::vector<TCall> Calls;
  std::deque<QString> Answers; // front first; empty text = cancelled
  QString DefaultAnswer;

  QString GetOpenFileName(QWidget*, const QString& caption, const QString& dir,
                          const QString& filter) override;
  QString GetSaveFileName(QWidget*, const QString& caption, const QString& dir,
                          const QString& filter) override;
  QString GetExistingDirectory(QWidget*, const QString& caption, const QString& dir) override;

private:
  QString Answer(const QString& kind, const QString& caption, const QString& dir,
                 const QString& filter);
};

// A printer of the fake writes its job into a PDF file in the test's folder, so what was
// printed can be read back; FailStart makes the job unable to start.
class TFakePrinters final : public IPrinters {
public:
  struct TJob {
    QString Printer;
    QString Title;
    QString File;
  };
  QStringList Names;
  std::map<QString, QString> Descriptions; // by queue name
  int Default = -1;
  bool FailStart = false;
  std::vector<TJob> Jobs;
  QStringList PropertiesShown;
  bool PropertiesResult = true;

  TFakePrinters();
  ~TFakePrinters() override;
  QStringList PrinterNames() override { return Names; }
  QString PrinterDescription(const QString& name) override
  {
    const auto it = Descriptions.find(name);
    return it == Descriptions.end() ? QString() : it->second;
  }
  int DefaultPrinterIndex() override { return Default; }
  QPagedPaintDevice* PrintTarget(const QString& name, const QString& jobTitle) override;
  bool EditPrinterProperties(QWidget* parent, const QString& name) override;

private:
  std::unique_ptr<QPagedPaintDevice> FTarget;
};

class TFakeClock final : public IClock {
public:
  TFakeClock();
  QDateTime Now() override { return FNow; }
  void Set(const QDateTime& now) { FNow = now; }
  void Set(const QDate& day, const QTime& time = QTime(12, 0)) { FNow = QDateTime(day, time); }
  void Advance(std::chrono::milliseconds by) { FNow = FNow.addMSecs(by.count()); }

private:
  QDateTime FNow;
};

class TFakeFolders final : public ISpecialFolders {
public:
  // Documents -> TestHome()/Documents/, application data -> TestHome()/.config/.
  bool Unavailable = false;     // every folder answers empty text
  std::map<int, QString> Paths; // overrides per CSIDL number (may be empty text)
  QString Path(int csidl) override;
};

class TFakeShell final : public IShell {
public:
  QList<QUrl> Urls;
  QStringList Files;
  bool Result = true; // what an allowed open answers
  // By default the fake applies the real shell's rules so refusals stay visible in tests.
  bool ApplyRules = true;

  bool OpenUrl(const QUrl& url) override;
  bool OpenFile(const QString& path) override;
};

class TFakeHelp final : public IHelp {
public:
  std::vector<int> Contexts;
  bool Result = true;
  bool ShowTopic(int context) override
  {
    Contexts.push_back(context);
    return Result;
  }
};

class TFakeNetwork final : public INetwork {
public:
  bool Online = true;
  // Without the internet: whether the desktop still reports a local network.
  bool LocalOnly = false;
  int Asked = 0;
  TNetworkReach Reach() override
  {
    ++Asked;
    return Online ? TNetworkReach::Internet : LocalOnly ? TNetworkReach::Local : TNetworkReach::None;
  }
};

// Secrets kept in memory by host and user; Unavailable plays a desktop without keyring,
// Refuses one whose keyring is there but takes nothing (locked, the prompt dismissed).
class TFakeKeyring final : public IKeyring {
public:
  bool Unavailable = false;
  bool Refuses = false;
  std::map<std::pair<QString, QString>, QString> Secrets;

  bool Available() override { return !Unavailable; }
  bool Store(const QString& host, const QString& user, const QString& password) override;
  QString Find(const QString& host, const QString& user) override;
  bool Clear(const QString& host, const QString& user) override;
};

class TFakeFileLists final : public IFileListDialogs {
public:
  struct TCall {
    QString Caption;
    QString Dir;
    QString Filter;
  };
  std::vector<TCall> Calls;
  std::deque<QStringList> Answers; // front first; an empty list = cancelled

  QStringList GetOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                               const QString& filter) override;
};

class TFakeFilterOpen final : public IFilterOpenDialogs {
public:
  struct TCall {
    QString Caption;
    QString Dir;
    QString Filter;
    int FilterIndex = 1; // the entry the dialog started on, from 1
  };
  std::vector<TCall> Calls;
  std::deque<QString> Answers; // front first; empty text = cancelled

  QString GetOpenFileNameAt(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                            int filterIndex) override;
};

// The names come from Services().FileDialogs (the fake's Answers, recorded in its Calls as
// "save"); the chosen entry from FilterAnswers, front first, else 1.
class TFakeFilterSave final : public IFilterSaveDialogs {
public:
  std::deque<int> FilterAnswers;

  QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, int& filterIndex) override;
};

class TFakeServices {
public:
  TFakeServices();
  TFakeServices(const TFakeServices&) = delete;
  TFakeServices& operator=(const TFakeServices&) = delete;

  TFakeMessages Messages;
  TFakeSound Sound;
  TFakeDialogs Dialogs;
  TFakeFileDialogs FileDialogs;
  TFakePrinters Printers;
  TFakeClock Clock;
  TFakeFolders Folders;
  TFakeShell Shell;
  TFakeHelp Help;
  TFakeNetwork Network;
  TFakeKeyring Keyring;
  TFakeFileLists FileLists;
  TFakeFilterOpen FilterOpen;
  TFakeFilterSave FilterSave;

  // Every fake but the scanner, which a test installs with TFakeScanning (FakeScanner.h).
  TServices Bundle();

private:
  TScopedServices FScope;
};
