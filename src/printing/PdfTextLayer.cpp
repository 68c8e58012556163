/*
 * Completes the ToUnicode maps of a PDF written by Qt so characters beyond the Basic Multilingual
 * Plane can be copied out of the text. For each Type0 font named in the characters map, it finds
 * the glyphs marked in the font's CIDSet that the map leaves out, pairs them in ascending order
 * with the given characters, and appends an incremental update holding new map streams, a fresh
 * cross-reference section and a trailer that points back via /Prev. PdfFile reads the single
 * cross-reference table and trailer this needs. Any mismatch returns false before writing; a short
 * write is truncated back to the original length.
 */
#include "PdfTextLayer.h"

#include <QFile>
#include <QRawFont>
#include <QSet>
#include <QtEndian>
#include <optional>

namespace {

// The name table's PostScript name (entry 6), Windows (UTF-16) or Macintosh
// (Roman) as the font has it; empty where it has none.
QByteArray postScriptName(const QByteArray& table)
{
    // Reads past the end as 0, so a truncated table gives no records.
    const auto u16 = [&](qsizetype at) { return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0; };
    // OpenType name table: record count at offset 2, string storage offset at 4, 12-byte records
    // from 6, with name ID at +6, length at +8 and offset at +10.
    const int count = u16(2);
    const qsizetype strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        const int platform = u16(record);
        if (u16(record + 6) != 6 || (platform != 1 && platform != 3))
            continue;
        const QByteArray raw = table.mid(strings + u16(record + 10), u16(record + 8));
        if (platform == 1)
            return raw;
        QByteArray name;
        // Keeps the low byte of each UTF-16BE unit, which holds the whole character for ASCII
        // names: 00 41 gives 'A'.
        for (qsizetype c = 0; c + 1 < raw.size(); c += 2)
            name.append(raw[c + 1]);
        return name;
    }
    return {};
}

// A PDF as Qt's writer leaves it: one cross-reference table and its trailer.
class PdfFile {
public:
    explicit PdfFile(QByteArray bytes) : bytes(std::move(bytes)) { }

    bool read()
    {
        const qsizetype at = bytes.lastIndexOf("startxref");
        if (at < 0)
            return false;
        bool ok = false;
        // The offset follows the last startxref keyword on its own line.
        xrefAt = bytes.mid(at + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || !startsAt(xrefAt, "xref"))
            return false;
        qsizetype line = bytes.indexOf('\n', xrefAt) + 1;
        while (line > 0 && !startsAt(line, "trailer")) {
            // Each subsection starts "first count", then count 20-byte entries: a 10-digit offset,
            // a space, a 5-digit generation, a space, n or f, and a 2-byte end of line.
            // "0000000015 00000 n \n" records offset 15 for object first + i.
            const QList<QByteArray> head = bytes.mid(line, 32).split('\n').value(0).trimmed().split(' ');
            const int first = head.value(0).toInt(), count = head.value(1).toInt(&ok);
            if (head.size() != 2 || !ok)
                return false;
            line = bytes.indexOf('\n', line) + 1;
            if (line <= 0 || count < 0 || line + 20 * qsizetype(count) > bytes.size())
                return false;
            for (int i = 0; i < count; ++i, line += 20)
                if (bytes.mid(line + 17, 1) == "n")
                    offsets.insert(first + i, bytes.mid(line, 10).toLongLong());
        }
        // The trailer dictionary runs up to the first ">>" after the "trailer" line.
        const qsizetype close = line > 0 ? bytes.indexOf(">>", line) : -1;
        if (close < 0)
            return false;
        trailer = bytes.mid(line, close + 2 - line);
        // The update's trailer repeats these.
        return !valueOf(trailer, "/Size").isEmpty() && referenceOf(trailer, "/Root") >= 0;
    }

    bool startsAt(qsizetype at, QByteArrayView text) const
    {
        return at >= 0 && at <= bytes.size() && QByteArrayView(bytes).sliced(at).startsWith(text);
    }
    // An object's dictionary (up to its stream or its end).
    QByteArray dictionary(int object) const
    {
        const qsizetype at = offsets.value(object, -1);
        if (at < 0)
            return {};
        const qsizetype end = bytes.indexOf("endobj", at);
        const qsizetype stream = bytes.indexOf("stream", at);
        // The dictionary stops at "stream" when that comes before endobj.
        return bytes.mid(at, (stream >= 0 && stream < end ? stream : end) - at);
    }
    // An object's stream as it stands in the file; none where it is filtered
    // or its length is given elsewhere.
    std::optional<QByteArray> plainStream(int object) const
    {
        const QByteArray dict = dictionary(object);
        bool ok = false;
        const QList<QByteArray> length = valueOf(dict, "/Length").split(' ');
        const qsizetype size = length.value(0).toLongLong(&ok);
        // A length given as "N 0 R" splits into three parts and is refused, as its value sits in
        // another object.
        if (dict.isEmpty() || dict.contains("/Filter") || !ok || length.size() > 1)
            return std::nullopt;
        // The dictionary ends where "stream" begins, so 6 skips that keyword; the end of line
        // after it is CRLF or LF.
        qsizetype at = offsets.value(object) + dict.size() + 6;
        at += bytes.mid(at, 2) == "\r\n" ? 2 : 1;
        if (at + size > bytes.size())
            return std::nullopt;
        return bytes.mid(at, size);
    }
    // What follows a key of a dictionary: a name, a number or "N 0 R".
    static QByteArray valueOf(const QByteArray& dict, QByteArrayView key)
    {
        qsizetype at = dict.indexOf(key);
        if (at < 0)
            return {};
        at += key.size();
        // Skipping '[' lets "/DescendantFonts [12 0 R]" yield "12 0 R"; the end scan starts one
        // past the first character, so a name keeps its leading '/'.
        while (at < dict.size() && (dict[at] == ' ' || dict[at] == '\n' || dict[at] == '['))
            ++at;
        qsizetype end = at + 1;
        while (end < dict.size() && dict[end] != '\n' && dict[end] != '/' && dict[end] != '>' && dict[end] != ']')
            ++end;
        return dict.mid(at, end - at).trimmed();
    }
    static int referenceOf(const QByteArray& dict, QByteArrayView key)
    {
        const QList<QByteArray> ref = valueOf(dict, key).split(' ');
        return ref.size() == 3 && ref[2] == "R" ? ref[0].toInt() : -1;
    }

    QByteArray bytes;
    qsizetype xrefAt = -1;
    QHash<int, qsizetype> offsets;
    QByteArray trailer;
};

// The glyphs a font's ToUnicode map gives a character: every glyph of its ranges and single entries.
QSet<int> mappedGlyphs(const QByteArray& cmap)
{
    QSet<int> mapped;
    bool inBlock = false;
    for (const QByteArray& raw : cmap.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.endsWith("beginbfrange") || line.endsWith("beginbfchar"))
            inBlock = true;
        else if (line == "endbfrange" || line == "endbfchar")
            inBlock = false;
        else if (inBlock && line.startsWith('<')) {
            const QList<QByteArray> parts = line.split(' ');
            // Codes are 2-byte hex: "<0003> <0005> <...>" adds glyphs 3 to 5, while a bfchar line
            // has only two parts and adds one glyph.
            const int first = parts.value(0).mid(1, 4).toInt(nullptr, 16);
            const bool range = parts.value(1).startsWith('<') && parts.size() > 2;
            const int last = range ? parts.value(1).mid(1, 4).toInt(nullptr, 16) : first;
            for (int g = first; g <= last; ++g)
                mapped.insert(g);
        }
    }
    return mapped;
}

QByteArray utf16Hex(char32_t c)
{
    // U+1D400 gives D835 DC00.
    return QByteArray::number(uint(QChar::highSurrogate(c)), 16).toUpper() + QByteArray::number(uint(QChar::lowSurrogate(c)), 16).toUpper();
}

// The font's ToUnicode map with its beyond-plane characters added; none where
// the font does not add up.
std::optional<QByteArray> completedMap(const PdfFile& pdf, const QByteArray& font, const QList<char32_t>& characters)
{
    // A missing reference yields -1, an empty dictionary and then no stream, which ends in
    // nullopt.
    const int descendant = PdfFile::referenceOf(font, "/DescendantFonts");
    const int descriptor = PdfFile::referenceOf(pdf.dictionary(descendant), "/FontDescriptor");
    const std::optional<QByteArray> present = pdf.plainStream(PdfFile::referenceOf(pdf.dictionary(descriptor), "/CIDSet"));
    const std::optional<QByteArray> cmap = pdf.plainStream(PdfFile::referenceOf(font, "/ToUnicode"));
    if (!present || !cmap || !cmap->contains("endcmap"))
        return std::nullopt;
    const QSet<int> mapped = mappedGlyphs(*cmap);
    QList<int> unmapped;
    // One CIDSet bit per glyph, most significant bit first, glyph 0 skipped: a first byte of 0x60
    // marks glyphs 1 and 2.
    for (int glyph = 1; glyph < present->size() * 8; ++glyph)
        if ((uchar(present->at(glyph / 8)) >> (7 - glyph % 8)) & 1 && !mapped.contains(glyph))
            unmapped.append(glyph);
    // The k-th character is taken for the k-th unmapped glyph, so their counts must agree.
    if (unmapped.size() != characters.size())
        return std::nullopt;
    // bfchar blocks hold at most 100 entries.
    QByteArray added;
    for (qsizetype i = 0; i < unmapped.size(); i += 100) {
        // 250 new entries give blocks of 100, 100 and 50.
        const qsizetype n = std::min<qsizetype>(100, unmapped.size() - i);
        added += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            added += '<' + QByteArray::number(unmapped[k], 16).rightJustified(4, '0').toUpper() + "> <" + utf16Hex(characters[k]) + ">\n";
        added += "endbfchar\n";
    }
    QByteArray completed = *cmap;
    completed.insert(completed.lastIndexOf("endcmap"), added);
    return completed;
}

} // namespace

QByteArray pdfFontName(const QRawFont& font)
{
    QByteArray name = postScriptName(font.fontTable("name"));
    // Without a PostScript name, the family name with its spaces removed is used.
    if (name.isEmpty())
        name = font.familyName().remove(u' ').toLatin1();
    return name.replace(' ', '_');
}

bool mapBeyondBmpText(const QString& pdfPath, const BeyondBmpCharacters& characters)
{
    QFile file(pdfPath);
    if (characters.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    PdfFile pdf(file.readAll());
    file.close();
    if (!pdf.read())
        return false;

    // Each font of the job, its map completed.
    QList<std::pair<int, QByteArray>> maps;
    for (auto object = pdf.offsets.cbegin(); object != pdf.offsets.cend(); ++object) {
        const QByteArray dict = pdf.dictionary(object.key());
        if (!dict.contains("/Subtype /Type0"))
            continue;
        // The BaseFont value without its leading '/' is the key into the characters map.
        const auto drawn = characters.constFind(PdfFile::valueOf(dict, "/BaseFont").mid(1));
        if (drawn == characters.cend())
            continue;
        const std::optional<QByteArray> map = completedMap(pdf, dict, *drawn);
        if (!map)
            return false;
        maps.append({PdfFile::referenceOf(dict, "/ToUnicode"), *map});
    }
    // A font named in the characters map but missing from the PDF leaves fewer maps than entries.
    if (maps.size() != characters.size())
        return false;

    // The new maps replace the old ones as an update after the end of the file.
    const qsizetype end = pdf.bytes.size();
    // The leading newline puts the first new object on a line of its own; each object's offset is
    // taken before its text is appended.
    QByteArray update = "\n";
    QByteArray xref = "xref\n";
    for (const auto& [object, map] : maps) {
        // Each replaced object gets a one-entry subsection keeping its number, so readers take the
        // new stream in place of the old.
        xref += QByteArray::number(object) + " 1\n" + QByteArray::number(end + update.size()).rightJustified(10, '0') + " 00000 n \n";
        update += QByteArray::number(object) + " 0 obj\n<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map
                  + "\nendstream\nendobj\n";
    }
    const qsizetype xrefAt = end + update.size();
    // /Size and /Root are copied from the old trailer, and /Prev chains back to the old
    // cross-reference table.
    update += xref + "trailer\n<< /Size " + PdfFile::valueOf(pdf.trailer, "/Size") + " /Root " + PdfFile::valueOf(pdf.trailer, "/Root");
    if (pdf.trailer.contains("/Info"))
        update += " /Info " + PdfFile::valueOf(pdf.trailer, "/Info");
    update += " /Prev " + QByteArray::number(pdf.xrefAt) + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";

    // Unbuffered, so that a short write is known at once and can be cut off.
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    if (file.write(update) != update.size()) {
        file.resize(end);
        return false;
    }
    return true;
}
