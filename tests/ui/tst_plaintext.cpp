/*
 * Checks that text which looks like HTML is shown as plain text wherever user or database values
 * reach the screen. One test covers message boxes put up by BoxMessages, for questions and errors
 * alike. The other covers the suffix label of a field row built by addFieldRow. The box test reads
 * the modal box from a timer, because showing it blocks until it is closed.
 */
#include "data/dataset.h"
#include "scriptedmessages.h"
#include "testdb.h"
#include "ui/binder.h"
#include "ui/boxmessages.h"
#include "ui/fieldrows.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace garo;

// A value from the database or the user that looks like markup is shown as the text it is:
// neither drawn bold nor made to load a picture.
class TestPlainText : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxShowsMarkupAsText_data();
    void messageBoxShowsMarkupAsText();
    void fieldValueLabelShowsMarkupAsText();
};

namespace {

// Bold tags and an image reference: rich text would render the first and try to load the second.
const QString kMarkup = QStringLiteral("<b>BOLD</b> <img src=\"r.png\">");

struct SeenBox
{
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool seen = false;
};

// Reads the box that BoxMessages puts up, then closes it with its first button.
void readNextBox(SeenBox *seen)
{
    // It polls every 20 ms until a modal box exists, records its text format and text, then clicks
    // the first button so that show returns.
    QTimer::singleShot(20, [seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            readNextBox(seen);
            return;
        }
        seen->format = box->textFormat();
        seen->text = box->text();
        seen->seen = true;
        box->buttons().first()->click();
    });
}

} // namespace

void TestPlainText::messageBoxShowsMarkupAsText_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("question") << true;
    QTest::newRow("error") << false;
}

void TestPlainText::messageBoxShowsMarkupAsText()
{
    QFETCH(bool, question);
    const QString text
        = QStringLiteral("Ten sam NIP ma już kontrahent %1.\nZapisać mimo to?").arg(kMarkup);
    SeenBox seen;
    // The timer must be armed before show, which does not return until a button closes the box.
    readNextBox(&seen);
    BoxMessages boxes;
    boxes.show(question ? Messages::Icon::Question : Messages::Icon::Error, "Decyzja", text,
               question);
    // seen proves the timer actually found a box, so the comparisons below are not of defaults.
    QVERIFY(seen.seen);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.text, text);
}

void TestPlainText::fieldValueLabelShowsMarkupAsText()
{
    test::TestDatabase db(false);
    db.exec("INSERT INTO jednostki_miary (jm_id, jm_skrot, jm_nazwa) VALUES (1, '<b>x</b>', "
            "'<img src=\"r.png\">')");
    Dataset units(db.db(), "SELECT * FROM jednostki_miary");
    units.open();
    QWidget window;
    auto *form = new QFormLayout(&window);
    auto *binder = new Binder(&units, &window);
    addFieldRow(form, {.label = "Skrót:", .field = "JM_SKROT", .suffixField = "JM_NAZWA"}, binder);
    QLabel *shown = nullptr;
    // The suffix label is found by its exact text, the unit name holding the image tag.
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text() == "<img src=\"r.png\">")
            shown = label;
    }
    QVERIFY(shown);
    QCOMPARE(shown->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
