/*
 * Carries out copies and moves of selected rows, with the questions and error messages that belong
 * to them. RunTransfer holds the order of decisions and reaches disk and user only through
 * ITransferSteps. TFileTransferSteps is the real implementation: it shows the messages, checks
 * paths against FDocDir and hands the bytes to the file routines. The folder comparison comes
 * before the loop, and each selected row is tested for identity and existence before its file
 * step.
 */
#include "DocuTransfer.h"

#include "FilesUnit.h"
#include "KVT_Utils.h"
#include "Services.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString OverwriteQuestion(const QString& name)
{
  return QStringLiteral("Die Datei \"%1\" existiert bereits! Überschreiben?").arg(name);
}

QString CopyFailedText(const QString& name)
{
  return QStringLiteral("Die Datei \"%1\" konnte nicht kopiert werden!").arg(name);
}

QString MoveQuestion(const QString& path)
{
  return QStringLiteral("Gewählte Dateien nach \"%1\" verschieben?").arg(path);
}

void RunTransfer(const TTransferRequest& r, ITransferSteps& steps)
{
  const bool tree = r.Kind == TTransferKind::DropOnTree;
  // The Move flag counts for tree drops only; the other two kinds copy even if it is set.
  const bool move = tree && r.Move;
  if (move && !steps.Ask(MoveQuestion(r.DropPath)))
    return;
  const QString S = WithTrailingSlash(r.Source);
  const QString T = WithTrailingSlash(r.Target);
  if (steps.SameFolder(S, T)) {
    steps.Error(QString::fromUtf8(SameFolderText));
    return;
  }
  for (const TTransferRow& row : r.Rows) {
    if (!row.Selected)
      continue;
    const QString source = S + row.Name;
    const QString target = T + row.Name;
    // A file reached through a link in both folders is its own target: copying would
    // empty it.
    if (steps.SameFile(source, target))
      continue;
    const bool exists = steps.Exists(target);
    if (exists && !steps.Ask(OverwriteQuestion(row.Name)))
      continue;
    // exists is true here only after a Yes, so it serves as the permission to overwrite. A target
    // that appears after the check is then not replaced; the real step fails instead.
    const bool done = move ? steps.Move(source, target, exists) : steps.Copy(source, target, exists);
    if (!done)
      steps.Error(CopyFailedText(row.Name));
    // The button shows each copy as it arrives. Rows that were not selected change
    // nothing, so they cause no refresh (a large folder would re-read the list per row).
    if (r.Kind == TTransferKind::FilesToDocuments)
      steps.Refresh();
  }
  // A copy into a tree node that is not selected leaves the shown list unchanged, so it needs no
  // refresh.
  if (r.Kind == TTransferKind::DropOnDocuments || (tree && (move || r.DropOnSelectedNode)))
    steps.Refresh();
}

bool TFileTransferSteps::Ask(const QString& question)
{
  PlayWarningSound();
  return Services().Messages->MessageDlg(question, TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES;
}

void TFileTransferSteps::Error(const QString& text)
{
  Services().Messages->MessageDlg(text, TMsgDlgType::mtError, MB::OK);
}

bool TFileTransferSteps::SameFolder(const QString& a, const QString& b)
{
  const QString ca = CanonicalExistingPath(a);
  const QString cb = CanonicalExistingPath(b);
  // A folder that cannot be resolved has no canonical path, so the texts are compared, with
  // trailing slashes evened out.
  if (ca.isEmpty() || cb.isEmpty())
    return WithTrailingSlash(a) == WithTrailingSlash(b);
  return ca == cb;
}

bool TFileTransferSteps::Exists(const QString& path)
{
  // lstat also finds a link whose target is gone, so that name leads to the overwrite question
  // too.
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool TFileTransferSteps::SameFile(const QString& a, const QString& b)
{
  return ::SameFile(a, b);
}

bool TFileTransferSteps::TargetAllowed(const QString& target) const
{
  // "/docs/a/x.txt" splits into "/docs/a/" and "x.txt"; without a slash the folder part is empty
  // and the guard refuses it.
  const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
  const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
  return IsSingleNameComponent(name) && !GuardedAreaFolder(folder, FDocDir, TAreaScope::InsideArea).isEmpty();
}

bool TFileTransferSteps::Copy(const QString& source, const QString& target, bool overwrite)
{
  return TargetAllowed(target) && CopyFileSafely(source, target, overwrite);
}

bool TFileTransferSteps::Move(const QString& source, const QString& target, bool overwrite)
{
  // Only a file of the documents area is moved, and only into it.
  return TargetAllowed(source) && TargetAllowed(target) && MoveFileSafely(source, target, overwrite);
}

void TFileTransferSteps::Refresh()
{
  if (OnRefresh)
    OnRefresh();
}
