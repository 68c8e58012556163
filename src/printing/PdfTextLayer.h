#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class QRawFont;

// Characters beyond the Basic Multilingual Plane (𪚥 U+2A6A5) that a job drew,
// per font as the PDF names it, each once, in the order the job first drew it.
using BeyondBmpCharacters = QHash<QByteArray, QList<char32_t>>;

// The name Qt's PDF writer gives a font: its PostScript name, blanks as "_".
QByteArray pdfFontName(const QRawFont& font);

// Qt's PDF writer maps only characters of the Basic Multilingual Plane back to
// text, so pdftotext, search and copy lose 𪚥 although it is drawn. The writer
// numbers a font's glyphs in the order they are first drawn; where the glyphs
// of a font that no character maps to are exactly as many as the characters
// beyond the plane drawn in it, they are those characters in that order.
// Adds them to the font's map as an update appended to the file. Changes
// nothing and answers false where the file is not as the writer makes it or
// where the counts differ; a failed append is cut off again.
bool mapBeyondBmpText(const QString& pdfPath, const BeyondBmpCharacters& characters);
