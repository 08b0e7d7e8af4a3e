#pragma once

#include <QString>
#include <QStringList>

// Content types named by their system identifiers ("public.plain-text"), decided for a local
// file by its name alone, so that no file is opened to be listed.
namespace ContentTypes {

// True when the file at path (a folder never) conforms to the content type.
bool fileConformsToType(const QString &path, const QString &contentType);
bool fileConformsToAnyType(const QString &path, const QStringList &contentTypes);

// File-dialog name patterns ("*.txt") for the types, without duplicates.
QStringList namePatternsForTypes(const QStringList &contentTypes);

} // namespace ContentTypes
