#pragma once

#include "layout.h"

class QWidget;

namespace garo::report {

// The caption of the preview's own button that saves the document as a PDF file.
inline const QString kSavePdfCaption = QStringLiteral("Zapisz jako PDF");

// Shows the document in Qt's print preview, modal over `parent`, at 100 % and not maximised:
// zoom, page navigation, page set-up, printing through the system's print dialog, and
// "Zapisz jako PDF".
void showPreview(QWidget *parent, const Document &document);

// The file offered for the document as a PDF: its title made a safe file name ("Zlecenie
// warsztatowe ZW/2026/8" gives "Zlecenie warsztatowe ZW_2026_8.pdf") in the user's documents
// folder.
QString suggestedPdfPath(const Document &document);

// Asks for a file name and writes the document there as a PDF; false when the user gave none.
// A file that cannot be written is reported in an error box.
bool savePdfAs(QWidget *parent, const Document &document);

} // namespace garo::report
