// The search rules of the host list: what a query is and which records it selects.
#pragma once

#include <QString>
#include <QStringList>

namespace HostSearch {

// The comparable form of a text: full Unicode lower case, composed canonically.
QString folded(const QString& text);

// Whether a folded field holds a folded query as a run of whole characters.
bool contains(const QString& foldedField, const QString& foldedQuery);

// The record matches when the trimmed query is empty or one field alone contains it.
bool matches(const QString& query, const QStringList& fields);

} // namespace HostSearch
