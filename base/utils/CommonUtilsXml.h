// Name=value sections of the XML settings documents (the user's settings and user data held by the data
// module): a document element whose children are named sections, each section a list of leaf elements that
// carry one value as text. The caller loads and saves the document; these routines only read and change it.
//
// Addressing a section that does not exist creates it (empty), as the settings documents have always worked:
// reading a missing section therefore leaves an empty section in the document in memory. Failures are logged
// as a TELException under the routine's name and never escape.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QDomDocument;
class TStrings;

// List := name=text of every leaf of the section NodeName (document order). With RootIsNode the document
// element itself is the section when its own name is NodeName. Nothing happens for a null document or one
// without a document element. A leaf that holds elements instead of text ends the reading (logged); the lines
// read so far stay.
STEMWERK_API void GetNodeFromXml(QDomDocument *XML, const QString &NodeName, TStrings &List, bool RootIsNode = false);

// Writes the name=value lines of List as leaves of the section NodeName (made when missing; the document
// element "Root" is made when the document is empty). ClearFirst removes the section's leaves first. A line
// whose name holds a blank is skipped. Nothing happens for a null document or an empty list.
STEMWERK_API void SaveNodeToXml(QDomDocument *XML, const QString &NodeName, const TStrings &List, bool ClearFirst);

// Removes leaves. ExactName: the section named NodeName (False when missing); ClearAll removes all its leaves,
// else the leaf LeafName (False when the section has none). Without ExactName every section whose name
// contains NodeName is treated so, and the result is True. A section left empty is removed.
STEMWERK_API bool DeleteXMLLeaf(QDomDocument *XML, const QString &NodeName, const QString &LeafName, bool ClearAll,
                                bool ExactName);

// Appends to List, once each, the names of the sections that have a leaf named ChildName.
STEMWERK_API void GetNodeParentList(QDomDocument *XML, const QString &ChildName, TStrings &List);

// The settings document as text (empty for an empty document), and a document read from text: an empty or
// ill-formed text gives an empty document and False.
STEMWERK_API QString XmlDocumentText(const QDomDocument &XML);
STEMWERK_API bool LoadXmlDocument(QDomDocument &XML, const QString &Text);

// XML read from outside (files, answers, descriptions) is checked before a document tree is built from it: the
// tree and the walks over it recurse as deep as the elements nest. XmlInputProblem reads the text once with
// QXmlStreamReader, keeping nothing, in time linear in its size: an empty text when it is well-formed and no
// element lies deeper than MaxDepth, else the reason ("nested deeper than N levels", or the reader's error with
// its line and column).
inline constexpr int kXmlInputMaxDepth = 256;
STEMWERK_API QString XmlInputProblem(const QByteArray &Text, int MaxDepth = kXmlInputMaxDepth);
STEMWERK_API QString XmlInputProblem(const QString &Text, int MaxDepth = kXmlInputMaxDepth);
