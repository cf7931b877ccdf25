#pragma once

#include <QString>

namespace garo {

// A file name made from a document's own text (an invoice or order number, a printout's
// title): every character that a file name cannot hold on Windows or Linux (/ \ : * ? " < > |
// and control characters) becomes "_", trailing dots and blanks go, and a device name of
// Windows (CON, LPT1...) gets a "_" after it. `fallback` when nothing is left. No extension.
QString safeFileName(const QString &text, const QString &fallback);

// True for a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1, LPT1...), in any
// letter case; such a file cannot be made there.
bool isDeviceName(const QString &name);

// The folder where the user's files are offered to be saved: the documents folder, else the
// home folder.
QString documentsFolder();

} // namespace garo
