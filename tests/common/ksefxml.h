/*
 * Validates exported invoice XML and reads values from it for the tests, using libxml2. Schema
 * loads the FA(3) schema from GARO_KSEF_SCHEMA_DIR when it is constructed, resolving the schemas
 * it imports through that folder's catalogue, with network loading turned off. It reports load and
 * validation problems through collectError as "line N: message" strings. Document parses its bytes
 * once and registers the prefix "f" for the KSeF namespace. It then answers path queries by
 * turning them into XPath rooted at f:Faktura. Both classes own libxml objects and free them in
 * their destructors, so Document is not copyable.
 */
#pragma once

#include "modules/invoicing/ksefdocument.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

// Structured invoices as the tests read them: validated against the FA(3) schema kept beside
// the tests (GARO_KSEF_SCHEMA_DIR) and searched by paths.
namespace garo::test {

// `errors` is the QStringList given as user data when the handler is registered; each reported
// error adds one line with its line number and trimmed message.
inline void collectError(void *errors, xmlErrorPtr error)
{
    static_cast<QStringList *>(errors)->append(
        QStringLiteral("line %1: %2")
            .arg(error->line)
            .arg(QString::fromUtf8(error->message).trimmed()));
}

// The FA(3) schema from the folder beside the tests, read once; its shared types come through
// the folder's catalogue, never from the network.
class Schema
{
public:
    Schema()
    {
        const QString dir = qEnvironmentVariable("GARO_KSEF_SCHEMA_DIR");
        xmlInitParser();
        // The catalogue must be loaded before the schema is parsed, so that imported schema
        // locations map to local files. The no-net loader then makes any location the catalogue
        // does not map fail instead of being fetched.
        xmlLoadCatalog(QFile::encodeName(dir + "/catalog.xml").constData());
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        const QByteArray path = QFile::encodeName(dir + "/schemat_FA(3)_v1-0E.xsd");
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.constData());
        xmlSchemaSetParserStructuredErrors(parser, collectError, &m_loadErrors);
        // When parsing fails, m_schema stays null and m_loadErrors keeps the parser's messages for
        // loadErrors().
        m_schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
    }
    ~Schema()
    {
        if (m_schema)
            xmlSchemaFree(m_schema);
    }

    QString loadErrors() const
    {
        // Empty when the schema loaded; otherwise the parser's messages followed by the directory
        // that was used, so a wrong or unset variable is visible in the test output.
        return m_schema ? QString()
                        : m_loadErrors.join('\n')
                + " (GARO_KSEF_SCHEMA_DIR=" + qEnvironmentVariable("GARO_KSEF_SCHEMA_DIR") + ")";
    }

    // What the validator finds wrong with `xml`; empty when the document is valid.
    QStringList errors(const QByteArray &xml) const
    {
        QStringList errors;
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "invoice.xml", nullptr,
                                      XML_PARSE_NONET);
        if (!doc)
            return {QStringLiteral("not well-formed XML")};
        xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(m_schema);
        xmlSchemaSetValidStructuredErrors(context, collectError, &errors);
        // Validation can fail without any structured error being reported; adding "not valid"
        // keeps the rule that an empty list means a valid document.
        if (xmlSchemaValidateDoc(context, doc) != 0 && errors.isEmpty())
            errors << QStringLiteral("not valid");
        xmlSchemaFreeValidCtxt(context);
        xmlFreeDoc(doc);
        return errors;
    }

private:
    xmlSchemaPtr m_schema = nullptr;
    QStringList m_loadErrors;
};

// Values of an exported document, found by paths below the root such as "Fa/FaWiersz/P_12".
class Document
{
public:
    explicit Document(const QByteArray &xml)
        : m_xml(xml)
        , m_doc(xmlReadMemory(xml.constData(), int(xml.size()), "invoice.xml", nullptr,
                              XML_PARSE_NONET))
    {
        // For malformed XML, m_doc and m_context stay null, and every query then returns an empty
        // list.
        if (!m_doc)
            return;
        m_context = xmlXPathNewContext(m_doc);
        // XPath 1.0 has no default namespace, so every element step must carry this prefix to
        // match the namespaced elements.
        xmlXPathRegisterNs(m_context, BAD_CAST "f", BAD_CAST kKsefNamespace.toUtf8().constData());
    }
    ~Document()
    {
        if (m_context)
            xmlXPathFreeContext(m_context);
        if (m_doc)
            xmlFreeDoc(m_doc);
    }
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    const QByteArray &xml() const { return m_xml; }

    QStringList values(const QString &path) const
    {
        // For example, "Fa/FaWiersz/P_12" becomes "/f:Faktura/f:Fa/f:FaWiersz/f:P_12"; steps that
        // start with '@' are kept as they are.
        QStringList steps {QStringLiteral("f:Faktura")};
        for (const QString &step : path.split('/'))
            steps << (step.startsWith('@') ? step : "f:" + step);
        return evaluate("/" + steps.join('/'), false);
    }
    // The net, VAT and total fields of the invoice in their order, as "P_13_1 349.04".
    QStringList amounts() const
    {
        // Matching on local-name picks up P_13_1, P_14_1, P_15 and their siblings in document
        // order without listing each field.
        return evaluate("/f:Faktura/f:Fa/*[starts-with(local-name(), 'P_13')"
                        " or starts-with(local-name(), 'P_14') or local-name() = 'P_15']",
                        true);
    }
    // QList::value gives an empty string when nothing matches.
    QString value(const QString &path) const { return values(path).value(0); }
    int count(const QString &path) const { return int(values(path).size()); }

private:
    QStringList evaluate(const QString &xpath, bool withNames) const
    {
        if (!m_context)
            return {};
        xmlXPathObjectPtr result
            = xmlXPathEvalExpression(BAD_CAST xpath.toUtf8().constData(), m_context);
        QStringList texts;
        if (result && result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                const xmlNodePtr node = result->nodesetval->nodeTab[i];
                // Gives the text of the node and all its descendants concatenated.
                xmlChar *content = xmlNodeGetContent(node);
                const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
                xmlFree(content);
                texts << (withNames ? QString::fromUtf8(reinterpret_cast<const char *>(node->name))
                                  + ' ' + text
                                    : text);
            }
        }
        xmlXPathFreeObject(result);
        return texts;
    }

    QByteArray m_xml;
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_context = nullptr;
};

} // namespace garo::test
