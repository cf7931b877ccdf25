#pragma once

#include "layout.h"

class QPainter;
class QPrinter;

// Painting laid-out pages: on a printer, on the print preview (which paints on a printer too)
// and into a PDF file.
namespace garo::report {

// Paints one page; the painter's origin is the sheet's top-left corner, `dotsPerMm` the
// device's resolution.
void paintPage(QPainter &painter, const Page &page, double dotsPerMm);

// Sets the printer to the document's paper, portrait, the origin at the sheet's corner.
void preparePrinter(QPrinter &printer, const Document &document);
// Prints the pages the printer's range asks for (all of them by default). Raises Error when
// the printer cannot start.
void printDocument(const Document &document, QPrinter &printer);
// Writes the document as a PDF file. Raises Error when the file cannot be written.
void writePdf(const Document &document, const QString &path);

} // namespace garo::report
