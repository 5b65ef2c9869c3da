/*
 * Reads a PDF back by writing it once to a temporary file and running poppler's command-line
 * programs on that file, then parsing their text output. Every query goes through run, which
 * starts the program with a fixed argument list, waits up to a minute, and throws on a timeout, a
 * crash or a non-zero exit. Extracted text passes through comparable, so tests can compare it with
 * expected strings despite presentation forms, direction marks and vowel marks. The file lives as
 * long as the PdfFile, so queries can be repeated in any order.
 */
#include "printing/pdf_reading.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace norvelle::testing {

bool popplerAvailable()
{
    // Different queries need different tools, so one missing tool makes the whole set count as
    // unavailable.
    for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QString comparable(const QString& text)
{
    QString result;
    // NFKC first maps compatibility characters, such as Arabic presentation forms, to their base
    // letters; the filter then applies to the mapped text.
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        // Besides non-spacing marks and white space, the code points tested below are the
        // bidirectional formatting characters, which are dropped.
        const char16_t u = c.unicode();
        // pdftotext may put a vowel mark before its letter: marks are left out.
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || c.isSpace() ||
            c.category() == QChar::Mark_NonSpacing)
            continue;
        result += c;
    }
    return result;
}

// QTemporaryFile replaces the XXXXXX with a unique string, and the file is removed when m_file is
// destroyed.
PdfFile::PdfFile(const QByteArray& pdf)
    : m_file(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/norvelle-test-XXXXXX.pdf")))
{
    // A short write throws too. The flush puts the bytes into the file before any tool opens it by
    // name.
    if (!m_file->open() || m_file->write(pdf) != pdf.size() || !m_file->flush())
        throw std::runtime_error("cannot write the PDF to a temporary file");
}

QString PdfFile::run(const QString& program, QStringList arguments) const
{
    QProcess process;
    process.start(program, arguments);
    // The limit is 60000 ms. The tool's standard error goes into the exception message, so a
    // failure says why.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed: %2")
                                     .arg(program, QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
    // The output is decoded as UTF-8, the encoding pdftotext is asked for with -enc.
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfFile::pageCount() const
{
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(run(QStringLiteral("pdfinfo"), {m_file->fileName()}));
    // -1 when the pdfinfo output has no Pages line.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QSizeF PdfFile::pageSize() const
{
    const auto match =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {m_file->fileName()}));
    // The first Page size line is used; an empty QSizeF comes back when there is none.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QStringList PdfFile::embeddedFonts() const
{
    QStringList fonts;
    const QStringList lines = run(QStringLiteral("pdffonts"), {m_file->fileName()}).split(u'\n', Qt::SkipEmptyParts);
    // Two heading lines; then name, type (may hold blanks), encoding, and
    // from the end: object number, generation, uni, sub, emb.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u' ', Qt::SkipEmptyParts);
        // emb is the fifth field from the end. A line with fewer than six fields cannot hold a
        // name plus the five trailing fields, so it is skipped, as is any font not embedded.
        if (fields.size() < 6 || fields[fields.size() - 5] != u"yes")
            continue;
        const QString name = fields.first();
        const qsizetype plus = name.indexOf(u'+');
        // A subset tag is six characters and a plus, as in ABCDEF+Name. The prefix is dropped only
        // in that case, so a plus anywhere else in a name is kept.
        fonts << (plus == 6 ? name.mid(plus + 1) : name);
    }
    return fonts;
}

QString PdfFile::text() const
{
    // Joining the lines with nothing follows comparable's rule that white space does not count,
    // between lines too.
    return lines().join(QString());
}

QStringList PdfFile::lines() const
{
    QStringList lines;
    // A dash as the output name makes pdftotext write to standard output, which run captures.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                           m_file->fileName(), QStringLiteral("-")});
    // Lines are dropped after comparable, so a line holding only spaces or marks is dropped as
    // well.
    for (const QString& line : text.split(u'\n'))
        if (const QString c = comparable(line); !c.isEmpty())
            lines << c;
    return lines;
}

std::vector<PdfWord> PdfFile::words() const
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), m_file->fileName(),
                                                           QStringLiteral("-")});
    // Static, so the pattern is compiled once for all calls. The four numbers are the box corners
    // in points.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString text = m.captured(5);
        // &amp; is decoded last, so an escaped &amp;lt; becomes the text &lt; and not <.
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.push_back({comparable(text), QRectF(topLeft, bottomRight)});
    }
    return words;
}

QImage PdfFile::render(int dpi) const
{
    // The directory and the PNG in it are deleted on return, after QImage has already loaded the
    // file.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // -singlefile renders only the first page and names the output prefix plus .png, without a
    // page number.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-singlefile"), m_file->fileName(), prefix});
    // A null QImage if no PNG was written.
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace norvelle::testing
