#pragma once

#include "platform/report/report_def.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace report {

// Report templates: a ReportDef as JSON with a format marker and version.
constexpr int kTemplateVersion = 1;

QJsonObject toJson(const ReportDef& def);
// Throws ReportError on missing or ill-typed members.
ReportDef fromJson(const QJsonObject& json);

QByteArray saveTemplate(const ReportDef& def);
// Throws ReportError with a clear message on corrupt bytes or an unknown format version.
ReportDef loadTemplate(const QByteArray& bytes);

// A layout is its JSON text with the images it shows: a larger file is not one.
constexpr qint64 kMaxTemplateBytes = 64 * 1024 * 1024;

// Written as a new file of the file's folder renamed over the name, never through a link or over
// anything but a regular file; read only as a regular file of at most kMaxTemplateBytes, never
// through a link or waiting on a pipe. Both throw ReportError naming the file and why.
void saveTemplateFile(const ReportDef& def, const QString& path);
ReportDef loadTemplateFile(const QString& path);

}  // namespace report
