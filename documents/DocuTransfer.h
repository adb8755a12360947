#pragma once

// Copies into and moves inside the documents area: the button "Dateien in Dokumente
// einfügen", a drop on the documents list and a drop on the documents tree. The decisions
// (which question, which file step, when the list is refreshed) are one routine over an
// interface, so tests answer the questions and record the steps; the real steps go
// through the path guard.

#include <QList>
#include <QString>

#include <functional>

enum class TTransferKind {
  FilesToDocuments, // the button: copies, the documents list refreshed after each file
  DropOnDocuments,  // a drop on the documents list: copies, one refresh at the end
  DropOnTree,       // a drop on a documents-tree node: copies, or moves from the documents list
};

struct TTransferRow {
  QString Name;
  bool Selected = false;
};

struct TTransferRequest {
  TTransferKind Kind = TTransferKind::FilesToDocuments;
  QString Source; // S, the folder of the dragged rows
  QString Target; // T
  QList<TTransferRow> Rows; // every row of the source list, in list order
  bool Move = false;        // DocuDragMove: the rows come from the documents list (tree drops)
  QString DropPath;         // P, the tree path of the node dropped on (the move question)
  bool DropOnSelectedNode = false;
};

// The file steps and questions, as the documents tab makes them.
class ITransferSteps {
public:
  virtual ~ITransferSteps() = default;
  // A question with Yes and No (after the warning sound); true for Yes.
  virtual bool Ask(const QString& question) = 0;
  virtual void Error(const QString& text) = 0;
  // Both folders name the same folder (compared canonically, so also through a link).
  virtual bool SameFolder(const QString& a, const QString& b) = 0;
  virtual bool Exists(const QString& path) = 0;
  // Both paths name one file, so a copy would destroy it.
  virtual bool SameFile(const QString& a, const QString& b) = 0;
  virtual bool Copy(const QString& source, const QString& target, bool overwrite) = 0;
  virtual bool Move(const QString& source, const QString& target, bool overwrite) = 0;
  virtual void Refresh() = 0;
};

inline constexpr char SameFolderText[] = "Quell- und Zielverzeichnis dürfen nicht identisch sein!";

QString OverwriteQuestion(const QString& name);
QString CopyFailedText(const QString& name);
QString MoveQuestion(const QString& path);

void RunTransfer(const TTransferRequest& request, ITransferSteps& steps);

// The real steps: questions and errors through the message service, copies and moves
// through the path guard (the target folder must lie inside the documents area, a moved
// file must come from it).
class TFileTransferSteps : public ITransferSteps {
public:
  explicit TFileTransferSteps(QString docDir) : FDocDir(std::move(docDir)) {}
  std::function<void()> OnRefresh;

  bool Ask(const QString& question) override;
  void Error(const QString& text) override;
  bool SameFolder(const QString& a, const QString& b) override;
  bool Exists(const QString& path) override;
  bool SameFile(const QString& a, const QString& b) override;
  bool Copy(const QString& source, const QString& target, bool overwrite) override;
  bool Move(const QString& source, const QString& target, bool overwrite) override;
  void Refresh() override;

private:
  bool TargetAllowed(const QString& target) const;
  QString FDocDir;
};
