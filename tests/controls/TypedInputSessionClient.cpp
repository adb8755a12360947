// typed_input_session_client: one window holding typed input inside a desktop session, for
// the walk under a real session manager (TypedInputSession.sh). Its window "Notiz" has one
// line; the session's question comes from the same routines as the organizer's. Prints
// "STORED <text>" when the question's "Ja" stored the line and "SAVED" at each save
// request after the question; ends with the session.
#include "EndSignals.h"
#include "RealServices.h"
#include "TypedInput.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <cstdio>

namespace {

class TNoteWindow : public QDialog, public ITypedInput {
public:
  TNoteWindow()
  {
    setWindowTitle(QStringLiteral("Notiz"));
    resize(300, 80);
    Line = new QLineEdit(this);
    Line->setObjectName(QStringLiteral("Line"));
    Line->setGeometry(10, 10, 280, 24);
    Shown = FieldValues(*this);
  }
  bool HoldsTypedInput() const override { return FieldValues(*this) != Shown; }
  bool StoreTypedInput() override
  {
    std::printf("STORED %s\n", qUtf8Printable(Line->text()));
    std::fflush(stdout);
    Shown = FieldValues(*this);
    accept();
    return true;
  }

private:
  QLineEdit* Line;
  QStringList Shown;
};

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  InstallRealServices();
  QApplication::setQuitOnLastWindowClosed(false);
  StayOutOfSavedSessions(app);
  TNoteWindow note;
  AskAboutTypedInputAtSessionEnd(&note, [] {
    std::puts("SAVED");
    std::fflush(stdout);
  });
  note.show();
  return app.exec();
}
