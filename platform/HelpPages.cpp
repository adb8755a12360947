/*
 * Reads hand-kept help fragments, checks them as a set and wraps them into whole HTML pages.
 * ReadHelpPages feeds each file to ParseHelpPage; HelpPagesProblems then judges the resulting
 * records and BuildHelpPage turns them into pages. The context number ties everything together:
 * HelpContextOfFile and HelpFileOfContext translate between number and file name, and links
 * between pages are read by the same naming rule. Failures come back as text or as empty results.
 */
#include "HelpPages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace {

const QString ContentsFile = QStringLiteral("index.html");

// The look of every page. Qt's rich-text engine knows only a part of CSS, so the style
// keeps to block colours, fonts and margins.
const char* const PageStyle =
    "body { font-family: 'DejaVu Sans', Tahoma, sans-serif; font-size: 10pt; color: #1E2A3A; }"
    "h1 { font-size: 15pt; color: #1F3F73; margin-top: 4px; margin-bottom: 8px; }"
    "h2 { font-size: 11pt; color: #1F3F73; margin-top: 16px; margin-bottom: 4px; }"
    "a { color: #1E5FA8; }"
    "dt { font-weight: bold; margin-top: 6px; }"
    "dd { margin-left: 18px; margin-bottom: 2px; }"
    "li { margin-bottom: 3px; }"
    "p.program { color: #4B5E7C; font-size: 8pt; margin-bottom: 0px; }"
    "p.footer { color: #4B5E7C; font-size: 8pt; }";

QString Escaped(const QString& text)
{
  return text.toHtmlEscaped();
}

// The text of a bit of markup: tags dropped, the few entities a title may carry decoded.
// (The build runs without a GUI, so Qt's HTML reader is not at hand.)
QString MarkupText(QString html)
{
  // Tags go first, while every angle bracket left is still markup; decoded earlier, an escaped one
  // in a title would be taken for the start of a tag and vanish.
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  html.remove(tag);
  static const QRegularExpression numeric(QStringLiteral("&#([0-9]{1,6});"));
  for (auto m = numeric.match(html); m.hasMatch(); m = numeric.match(html))
    html.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt())));
  // The ampersand stands last: "&amp;lt;" must come out as the text "&lt;", and with the ampersand
  // decoded first it would be decoded a second time.
  const struct { const char* Entity; const char16_t Char; } entities[] = {
      {"&lt;", u'<'}, {"&gt;", u'>'}, {"&quot;", u'"'}, {"&nbsp;", u' '}, {"&middot;", u'\u00B7'},
      {"&amp;", u'&'}};
  for (const auto& e : entities)
    html.replace(QLatin1String(e.Entity), QChar(e.Char));
  return html.simplified();
}

QString LinkTarget(const QString& href)
{
  const qsizetype hash = href.indexOf(QLatin1Char('#'));
  return hash < 0 ? href : href.left(hash);
}

} // namespace

int HelpContextOfFile(const QString& fileName)
{
  if (fileName == ContentsFile)
    return 0;
  // At most nine digits, so toInt() cannot overflow, and no leading zero, so that a number has
  // just one file name: "01002.html" and "0.html" give -1.
  static const QRegularExpression number(QStringLiteral("^([1-9][0-9]{0,8})\\.html$"));
  const auto match = number.match(fileName);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString HelpFileOfContext(int context)
{
  // The -1 of HelpContextOfFile must not become a file name; THelpViewer::ShowContext relies on
  // the empty text.
  if (context < 0)
    return {};
  return context == 0 ? ContentsFile : QStringLiteral("%1.html").arg(context);
}

std::optional<THelpPageSource> ParseHelpPage(const QString& fileName, const QByteArray& text,
                                             QString* error)
{
  auto fail = [&](const QString& why) -> std::optional<THelpPageSource> {
    if (error)
      *error = fileName + QStringLiteral(": ") + why;
    return std::nullopt;
  };
  THelpPageSource page;
  page.FileName = fileName;
  page.Context = HelpContextOfFile(fileName);
  if (page.Context < 0)
    return fail(QStringLiteral("the name is neither index.html nor <context number>.html"));

  const QString source = QString::fromUtf8(text);
  // fromUtf8() puts replacement characters for bytes it cannot read, so bad input shows as a
  // difference after the way back.
  if (source.toUtf8() != text)
    return fail(QStringLiteral("the file is not UTF-8"));
  const qsizetype lineEnd = source.indexOf(QLatin1Char('\n'));
  // trimmed() also takes off the "\r" of a Windows line end, which would keep the pattern from
  // matching. Without any line end the body stays empty and the heading check fails.
  const QString first = (lineEnd < 0 ? source : source.left(lineEnd)).trimmed();
  static const QRegularExpression captionsLine(QStringLiteral("^<!--\\s*captions:(.*)-->$"));
  const auto captions = captionsLine.match(first);
  if (!captions.hasMatch())
    return fail(QStringLiteral("the first line is not <!-- captions: A | B | ... -->"));
  for (const QString& caption : captions.captured(1).split(QLatin1Char('|'))) {
    // Empty pieces are dropped: "Datum | | Beginn |" gives two captions, and a captions line
    // without any caption is allowed.
    const QString c = caption.trimmed();
    if (!c.isEmpty())
      page.Captions << c;
  }
  page.Body = lineEnd < 0 ? QString() : source.mid(lineEnd + 1);

  // Without the multiline option "^" is the start of the body, so only white space may precede the
  // heading. The lazy group ends at the first closing tag.
  static const QRegularExpression heading(QStringLiteral("^\\s*<h1>(.*?)</h1>"),
                                          QRegularExpression::DotMatchesEverythingOption);
  const auto title = heading.match(page.Body);
  if (!title.hasMatch())
    return fail(QStringLiteral("the captions line is not followed by <h1>Title</h1>"));
  page.Title = MarkupText(title.captured(1));
  if (page.Title.isEmpty())
    return fail(QStringLiteral("the title is empty"));

  page.Links = HtmlLinks(page.Body);
  return page;
}

QList<THelpPageSource> ReadHelpPages(const QString& folder, QString* error)
{
  // After a failure the pages read so far come back. Only the error text tells such a list from a
  // full one, so the caller empties it beforehand: success does not touch it.
  QList<THelpPageSource> pages;
  const QDir dir(folder);
  if (!dir.exists()) {
    if (error)
      *error = folder + QStringLiteral(": no such folder");
    return pages;
  }
  const QStringList names = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
      if (error)
        *error = name + QStringLiteral(": cannot be read");
      return pages;
    }
    auto page = ParseHelpPage(name, file.readAll(), error);
    if (!page)
      return pages;
    pages << *page;
  }
  // The folder lists by text, "1002.html" before "200.html"; sorted by number, the contents page
  // with context 0 comes first.
  std::sort(pages.begin(), pages.end(),
            [](const THelpPageSource& a, const THelpPageSource& b) { return a.Context < b.Context; });
  return pages;
}

// The order of the steps matters. "R&&D#&Liste:" first hides its real ampersand behind a control
// character, then loses the hot key, gets the ampersand back and ends as "R&D Liste".
QString HelpCaptionKey(const QString& caption)
{
  QString key = caption;
  // "&&" is a real ampersand, a single "&" marks the hot key.
  key.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  key.remove(QLatin1Char('&'));
  key.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  key.replace(QLatin1Char('#'), QLatin1Char(' '));
  key = key.simplified();
  // The dots go before the colon, so "Suchen:..." loses both. The final trimmed() takes the blank
  // that "Suchen ..." leaves behind.
  if (key.endsWith(QStringLiteral("...")))
    key.chop(3);
  else if (key.endsWith(QChar(0x2026)))
    key.chop(1);
  if (key.endsWith(QLatin1Char(':')))
    key.chop(1);
  return key.trimmed();
}

int HelpLinkContext(const QString& href)
{
  return HelpContextOfFile(LinkTarget(href));
}

bool IsOutsideHelpLink(const QString& href)
{
  return href.startsWith(QStringLiteral("https://")) || href.startsWith(QStringLiteral("http://"))
      || href.startsWith(QStringLiteral("mailto:"));
}

QStringList HelpPagesProblems(const QList<THelpPageSource>& pages)
{
  QStringList problems;
  QSet<int> contexts;
  QHash<QString, QString> titles;
  // All contexts are collected before a link is checked, because a page may link to one that comes
  // later in the list.
  for (const THelpPageSource& page : pages) {
    contexts.insert(page.Context);
    const QString other = titles.value(page.Title);
    if (!other.isEmpty())
      problems << QStringLiteral("%1: the title \"%2\" is also the title of %3")
                      .arg(page.FileName, page.Title, other);
    titles.insert(page.Title, page.FileName);
  }
  if (!contexts.contains(0))
    problems << QStringLiteral("there is no contents page index.html");
  for (const THelpPageSource& page : pages)
    for (const QString& href : page.Links) {
      if (href.startsWith(QLatin1Char('#')) || IsOutsideHelpLink(href))
        continue;
      const int target = HelpLinkContext(href);
      if (target < 0)
        problems << QStringLiteral("%1: the link \"%2\" is neither a help page nor a web or mail address")
                        .arg(page.FileName, href);
      else if (!contexts.contains(target))
        problems << QStringLiteral("%1: the link \"%2\" leads to a page that does not exist")
                        .arg(page.FileName, href);
    }
  return problems;
}

QStringList HtmlLinks(const QString& html)
{
  static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""),
                                       QRegularExpression::CaseInsensitiveOption);
  QStringList links;
  for (auto it = href.globalMatch(html); it.hasNext();)
    links << it.next().captured(1);
  return links;
}

QList<int> UnreachableHelpPages(const QMap<int, QStringList>& linksByContext)
{
  // Walks breadth-first from page 0. A context is marked when it leaves the queue, so it may wait
  // there twice, but its links are followed once and circles between pages end. Without an entry
  // for 0 every page counts as unreachable.
  QSet<int> seen;
  QList<int> queue{0};
  while (!queue.isEmpty()) {
    const int context = queue.takeFirst();
    if (seen.contains(context) || !linksByContext.contains(context))
      continue;
    seen.insert(context);
    for (const QString& href : linksByContext.value(context))
      if (const int target = HelpLinkContext(href); target >= 0)
        queue << target;
  }
  QList<int> unreachable;
  for (auto it = linksByContext.keyBegin(); it != linksByContext.keyEnd(); ++it)
    if (!seen.contains(*it))
      unreachable << *it;
  return unreachable;
}

QString BuildHelpPage(const THelpPageSource& page, const QList<THelpPageSource>& all,
                      const QString& programName)
{
  QString extra;
  if (page.Context == 0) {
    // Links to anything but a help page put -1 into the set, which matches no page. With pages 0,
    // 1001 and 1002 and a contents page linking 1001, only 1002 gets into the extra list.
    QSet<int> listed;
    for (const QString& href : page.Links)
      listed.insert(HelpLinkContext(href));
    QString items;
    for (const THelpPageSource& other : all)
      if (other.Context != 0 && !listed.contains(other.Context))
        items += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n")
                     .arg(other.FileName, Escaped(other.Title));
    if (!items.isEmpty())
      extra = QStringLiteral("<h2>Weitere Seiten</h2>\n<ul>\n") + items + QStringLiteral("</ul>\n");
  }
  const QString footer =
      page.Context == 0
          ? QStringLiteral("<p class=\"footer\">%1, Hilfe</p>").arg(Escaped(programName))
          : QStringLiteral("<p class=\"footer\"><a href=\"index.html\">Inhalt</a> &middot; %1, Hilfe %2</p>")
                .arg(Escaped(programName))
                .arg(page.Context);
  // One arg() call with several texts fills all places in a single pass, so a "%2" in a title
  // stays text. The body is joined on outside arg(), so its percent signs are not taken for places
  // either.
  return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                        "<title>%1 - %2</title>\n<style>%3</style></head>\n<body>\n"
                        "<p class=\"program\">%2 &middot; Hilfe</p>\n")
             .arg(Escaped(page.Title), Escaped(programName), QString::fromLatin1(PageStyle))
      + page.Body.trimmed() + QStringLiteral("\n") + extra + QStringLiteral("<hr>\n") + footer
      + QStringLiteral("\n</body></html>\n");
}

QString HelpPageStyle()
{
  return QString::fromLatin1(PageStyle);
}

QString HelpPlainText(const QString& html)
{
  // The title in the page's head is not part of this text, but the heading in the body is, so a
  // search still finds its words.
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}
