#pragma once

#include "platform/report/report_def.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

namespace report {

class Pipeline;

// Named data sources of a report (not owned). A report reads its own pipeline row by row and
// any other pipeline at the row where it stands.
using PipelineSet = QHash<QString, Pipeline*>;

// What a handler sees while the report generates. Elements and bands are the generation's own
// copies: a property changed by a handler (visible, text, colour, ...) stays changed for the
// following prints of the same generation; the next generation starts again from the definition.
class ReportContext {
  public:
    virtual ~ReportContext() = default;
    virtual ElementDef* element(const QString& name) = 0;  // nullptr when unknown
    virtual BandDef* band(const QString& name) = 0;
    virtual ReportDef& report() = 0;
    virtual QVariant value(const QString& field) const = 0;  // the report's own pipeline
    virtual QVariant value(const QString& pipeline, const QString& field) const = 0;
    virtual QVariant variable(const QString& name) const = 0;
    virtual Pipeline* pipeline(const QString& name) const = 0;
    virtual int pageNumber() const = 0;  // page being filled, from 1
};

struct EventArgs {
    ReportContext& context;
    ElementDef* element = nullptr;  // element print: the element
    QString* text = nullptr;        // element print: the text about to print (changeable)
    QVariant* value = nullptr;      // variable calculation: the value, changeable
};

using Handler = std::function<void(EventArgs&)>;

// Handlers bound by name, so built-in and stored layouts bind alike.
class HandlerRegistry {
  public:
    void bind(const QString& name, Handler handler) { handlers_.insert(name, std::move(handler)); }
    bool contains(const QString& name) const { return handlers_.contains(name); }
    const Handler* find(const QString& name) const {
        auto it = handlers_.constFind(name);
        return it == handlers_.cend() ? nullptr : &*it;
    }

  private:
    QHash<QString, Handler> handlers_;
};

}  // namespace report
