#include "FakeServices.h"

#include "SaveDialogs.h"
#include "TestMain.h"

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

int TFakeMessages::Answer()
{
  if (Answers.empty())
    return DefaultAnswer;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

int TFakeMessages::MessageBox(const QString& text, const QString& caption, int flags)
{
  Boxes.push_back({text, caption, flags, false, TMsgDlgType::mtCustom});
  return Answer();
}

int TFakeMessages::MessageDlg(const QString& text, TMsgDlgType type, int buttons)
{
  Boxes.push_back({text, MessageDlgCaption(type), buttons, true, type});
  return Answer();
}

QStringList TFakeMessages::Texts() const
{
  QStringList texts;
  for (const TBox& box : Boxes)
    texts << box.Text;
  return texts;
}

void TFakeSound::Play(const QString& resourceName, bool loop)
{
  Plays.push_back({resourceName, loop});
  Playing = true;
  Current = resourceName;
}

void TFakeSound::Stop()
{
  ++Stops;
  Playing = false;
  Current.clear();
}

void TFakeDialogs::PushResult(int result)
{
  Scripts.push_back([result](QDialog&) { return result; });
}

int TFakeDialogs::RunModal(QDialog& form)
{
  Shown << (form.objectName().isEmpty() ? QString::fromLatin1(form.metaObject()->className())
                                        : form.objectName());
  if (Scripts.empty())
    return DefaultResult;
  TScript script = std::move(Scripts.front());
  Scripts.pop_front();
  const int result = script(form);
  form.setResult(result);
  return result;
}

QString TFakeFileDialogs::Answer(const QString& kind, const QString& caption, const QString& dir,
                                 const QString& filter)
{
  Calls.push_back({kind, caption, dir, filter});
  if (Answers.empty())
    return DefaultAnswer;
  QString answer = Answers.front();
  Answers.pop_front();
  return answer;
}

QString TFakeFileDialogs::GetOpenFileName(QWidget*, const QString& caption, const QString& dir,
                                          const QString& filter)
{
  return Answer(QStringLiteral("open"), caption, dir, filter);
}

QString TFakeFileDialogs::GetSaveFileName(QWidget*, const QString& caption, const QString& dir,
                                          const QString& filter)
{
  return Answer(QStringLiteral("save"), caption, dir, filter);
}

QString TFakeFileDialogs::GetExistingDirectory(QWidget*, const QString& caption, const QString& dir)
{
  return Answer(QStringLiteral("dir"), caption, dir, QString());
}

TFakeClock::TFakeClock() : FNow(QDate(2026, 3, 2), QTime(9, 0)) {}

QString TFakeFolders::Path(int csidl)
{
  if (Unavailable)
    return {};
  if (auto it = Paths.find(csidl); it != Paths.end())
    return it->second;
  switch (csidl) {
  case CSIDL::PERSONAL: return TestHome() + QStringLiteral("/Documents/");
  case CSIDL::APPDATA: return TestHome() + QStringLiteral("/.config/");
  case 0: return TestHome() + QStringLiteral("/Desktop/");
  default: return {};
  }
}

bool TFakeShell::OpenUrl(const QUrl& url)
{
  if (ApplyRules && !IsOpenableUrl(url))
    return false;
  Urls << url;
  return Result;
}

bool TFakeShell::OpenFile(const QString& path)
{
  if (ApplyRules && !IsOpenableFile(path))
    return false;
  Files << path;
  return Result;
}

TFakeServices::TFakeServices() : FScope(Bundle())
{
  // A test before this one may have ended its main window without questions.
  SetEndingWithoutQuestions(false);
}

TServices TFakeServices::Bundle()
{
  return {&Messages, &Sound, &Dialogs, &FileDialogs, &Printers,
          &Clock, &Folders, &Shell, &Help, &Network,
          &Keyring, &FileLists, &FilterOpen, &FilterSave, nullptr};
}

// Keyring and the file dialogs beyond IFileDialogs ---------------------------------------

bool TFakeKeyring::Store(const QString& host, const QString& user, const QString& password)
{
  if (Unavailable || Refuses)
    return false;
  Secrets[{host, user}] = password;
  return true;
}

QString TFakeKeyring::Find(const QString& host, const QString& user)
{
  const auto it = Secrets.find({host, user});
  return Unavailable || it == Secrets.end() ? QString() : it->second;
}

bool TFakeKeyring::Clear(const QString& host, const QString& user)
{
  if (Unavailable)
    return false;
  Secrets.erase({host, user});
  return true;
}

QStringList TFakeFileLists::GetOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                                             const QString& filter)
{
  Calls.push_back({caption, dir, filter});
  if (Answers.empty())
    return {};
  QStringList answer = Answers.front();
  Answers.pop_front();
  return answer;
}

QString TFakeFilterOpen::GetOpenFileNameAt(QWidget*, const QString& caption, const QString& dir,
                                           const QString& filter, int filterIndex)
{
  Calls.push_back({caption, dir, filter, filterIndex});
  if (Answers.empty())
    return {};
  QString answer = Answers.front();
  Answers.pop_front();
  return answer;
}

QString TFakeFilterSave::GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                                   const QString& filter, int& filterIndex)
{
  filterIndex = 1;
  if (!FilterAnswers.empty()) {
    filterIndex = FilterAnswers.front();
    FilterAnswers.pop_front();
  }
  return Services().FileDialogs->GetSaveFileName(parent, caption, dir, filter);
}

// Printers -------------------------------------------------------------------------------

TFakePrinters::TFakePrinters() = default;
TFakePrinters::~TFakePrinters() = default;

QPagedPaintDevice* TFakePrinters::PrintTarget(const QString& name, const QString& jobTitle)
{
  if (!Names.contains(name))
    return nullptr;
  const QString file = FailStart ? QStringLiteral("/nonexistent-printer-folder/job.pdf")
                                 : TestHome() + QStringLiteral("/printer-job-%1.pdf").arg(Jobs.size() + 1);
  auto pdf = std::make_unique<QPdfWriter>(file);
  pdf->setTitle(jobTitle);
  pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  if (!FailStart)
    Jobs.push_back({name, jobTitle, file});
  FTarget = std::move(pdf);
  return FTarget.get();
}

bool TFakePrinters::EditPrinterProperties(QWidget*, const QString& name)
{
  if (!Names.contains(name))
    return false;
  PropertiesShown << name;
  return PropertiesResult;
}
