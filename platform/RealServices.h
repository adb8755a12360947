#pragma once

// The real services that need widgets, multimedia, printing or the network: message
// boxes, sound, modal forms, file dialogs, printers, shell, help, the network state, the
// keyring and the scanner.
// Each program calls InstallRealServices() at start; tests install fakes instead.

#include "Services.h"

#include <memory>

class QFileDialog;
class QMessageBox;

// The real implementations, whatever is installed (for a test that checks one of them).
TServices& RealServices();

// Makes the real services the bundle in force (program start).
void InstallRealServices();

// True when any network interface other than loopback is up and running.
bool AnyInterfaceUp();

// The pieces of the real message boxes, so their look can be checked without showing
// them: the box with its German buttons (not yet shown) and the ID:: of the button the
// user pressed. flags: MB:: icon + buttons, as MessageBox takes them.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& caption, int flags);
int MessageBoxAnswer(const QMessageBox& box, int buttons);

// The file dialogs behind the services, made but not yet shown: Qt's own dialog in the
// program's German (with the list's dates, sizes and column widths), whatever the
// desktop's language. `filters` in Qt's form ("Textdatei (*.txt);;Alle Dateien (*.*)").
enum class TFileDialogKind { Open, OpenMany, Save, Folder };
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filters, TFileDialogKind kind);
