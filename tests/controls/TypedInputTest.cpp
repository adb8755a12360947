// The question at the end of a desktop session about windows holding typed input: which
// windows count, what each answer does, and that a store that fails keeps the session.
#include "FakeServices.h"
#include "TypedInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A window of the kind the question is about: a few fields, measured against what they
// held when it was shown; its store succeeds or fails as the case says.
class TTypingForm : public QDialog, public ITypedInput {
public:
  explicit TTypingForm(const QString& title)
  {
    setWindowTitle(title);
    Name = new QLineEdit(this);
    Name->setObjectName("Name");
    Note = new QPlainTextEdit(this);
    Note->setObjectName("Note");
    Kind = new QComboBox(this);
    Kind->setObjectName("Kind");
    Kind->addItems({"eins", "zwei"});
    Done = new QCheckBox(this);
    Done->setObjectName("Done");
    Count = new QSpinBox(this);
    Count->setObjectName("Count");
    Shown = FieldValues(*this);
  }
  bool HoldsTypedInput() const override { return FieldValues(*this) != Shown; }
  bool StoreTypedInput() override
  {
    ++Stores;
    if (!StoreWorks)
      return false;
    Shown = FieldValues(*this);
    accept();
    return true;
  }

  QLineEdit* Name;
  QPlainTextEdit* Note;
  QComboBox* Kind;
  QCheckBox* Done;
  QSpinBox* Count;
  QStringList Shown;
  bool StoreWorks = true;
  int Stores = 0;
};

} // namespace

TEST(TypedInput, EveryKindOfFieldCountsAsTyped)
{
  const struct {
    const char* Field;
    std::function<void(TTypingForm&)> Change;
  } rows[] = {
      {"line", [](TTypingForm& f) { f.Name->setText("Kunden"); }},
      {"text", [](TTypingForm& f) { f.Note->setPlainText("Zahnarzt anrufen"); }},
      {"list", [](TTypingForm& f) { f.Kind->setCurrentIndex(1); }},
      {"check box", [](TTypingForm& f) { f.Done->setChecked(true); }},
      {"spin box", [](TTypingForm& f) { f.Count->setValue(3); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Field);
    TTypingForm form("Pinnwand");
    form.show();
    EXPECT_FALSE(form.HoldsTypedInput());
    EXPECT_TRUE(WindowsWithTypedInput().isEmpty()) << "an untouched window is not asked about";
    row.Change(form);
    EXPECT_TRUE(form.HoldsTypedInput());
    EXPECT_EQ(WindowsWithTypedInput(), QList<QWidget*>{&form});
    form.hide();
    EXPECT_TRUE(WindowsWithTypedInput().isEmpty()) << "a hidden window is not asked about";
  }
}

// One window, each answer: "Ja" stores it, "Nein" leaves it for the session's end to drop,
// "Abbrechen" keeps the session; a store that fails keeps the session too.
TEST(TypedInput, EachAnswerDoesWhatItSays)
{
  const struct {
    const char* What;
    int Answer;
    bool StoreWorks;
    TTypedInputAnswer Result;
    int Stores;
    bool StillOpen;
  } rows[] = {
      {"Ja stores", ID::YES, true, TTypedInputAnswer::Go, 1, false},
      {"Nein drops", ID::NO, true, TTypedInputAnswer::Go, 0, true},
      {"Abbrechen stays", ID::CANCEL, true, TTypedInputAnswer::Stay, 0, true},
      {"Ja whose store fails stays", ID::YES, false, TTypedInputAnswer::Stay, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    TFakeServices fake;
    fake.Messages.Answers.push_back(row.Answer);
    TTypingForm form("Pinnwand");
    form.StoreWorks = row.StoreWorks;
    form.show();
    form.Note->setPlainText("Zahnarzt anrufen");
    EXPECT_EQ(AskAboutTypedInput(WindowsWithTypedInput()), row.Result);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Text, TypedInputQuestion("Pinnwand"));
    EXPECT_TRUE(fake.Messages.Last().Text.contains(QString::fromUtf8("„Pinnwand“")));
    EXPECT_EQ(fake.Messages.Last().Flags & 0x0F, MB::YESNOCANCEL);
    EXPECT_EQ(form.Stores, row.Stores);
    EXPECT_EQ(form.isVisible(), row.StillOpen);
    EXPECT_EQ(form.Note->toPlainText(), "Zahnarzt anrufen") << "nothing typed is thrown away here";
  }
}

// Several windows are asked about one after the other; "Abbrechen" at one ends the
// questions, and the windows after it are not asked.
TEST(TypedInput, SeveralWindowsAreAskedInTurnUntilOneKeepsTheSession)
{
  TFakeServices fake;
  TTypingForm first("Gruppen");
  TTypingForm second("Pinnwand");
  TTypingForm third("Dokument");
  for (TTypingForm* form : {&first, &second, &third}) {
    form->show();
    form->Name->setText("getippt");
  }
  const QList<QWidget*> windows{&first, &second, &third};
  fake.Messages.Answers = {ID::NO, ID::YES, ID::YES};
  EXPECT_EQ(AskAboutTypedInput(windows), TTypedInputAnswer::Go);
  EXPECT_EQ(fake.Messages.Boxes.size(), 3u);
  EXPECT_EQ(first.Stores + second.Stores + third.Stores, 2);

  TTypingForm fourth("Gruppen");
  TTypingForm fifth("Pinnwand");
  for (TTypingForm* form : {&fourth, &fifth}) {
    form->show();
    form->Name->setText("getippt");
  }
  fake.Messages.Boxes.clear();
  fake.Messages.Answers = {ID::CANCEL};
  EXPECT_EQ(AskAboutTypedInput({&fourth, &fifth}), TTypedInputAnswer::Stay);
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fifth.Stores, 0);
}
