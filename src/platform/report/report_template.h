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

void saveTemplateFile(const ReportDef& def, const QString& path);
ReportDef loadTemplateFile(const QString& path);

}  // namespace report
