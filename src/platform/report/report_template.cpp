/*
 * Converts report definitions to JSON and back, in memory or through files. Saving runs from
 * saveTemplateFile through saveTemplate to toJson; loading runs from loadTemplateFile through
 * loadTemplate to fromJson, and refused input ends in a ReportError. Definitions nest: elementJson
 * calls itself for child elements and toJson for a sub-report, and elementValue mirrors this with
 * fromJson. The writer leaves out many values equal to their default and the reader puts the same
 * defaults back, so a field or default must be changed on both sides together.
 */
#include "platform/report/report_template.h"

#include "platform/system/pasta_compartilhada.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <utility>

namespace report {

namespace {

// Written by toJson and required by fromJson, for sub-reports too; another value would make
// templates already saved unreadable.
const QString kFormat = QStringLiteral("ordax-report");

// Uses the enum's number as the index without a range check, so the enum must count from 0 and the
// table must have an entry for each value.
template <typename E, std::size_t N>
QString enumName(E value, const std::array<const char*, N>& names) {
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

// Only a missing key gives the fallback. A value that is present must match a name exactly, case
// included: "a4" throws, and so does a number or null, which toString turns into an empty text.
template <typename E, std::size_t N>
E enumValue(const QJsonValue& v, const std::array<const char*, N>& names, const char* what, E fallback) {
    if (v.isUndefined()) return fallback;
    const QString s = v.toString();
    for (std::size_t i = 0; i < N; ++i)
        if (s == QLatin1String(names[i])) return static_cast<E>(i);
    throw ReportError(QStringLiteral("Modelo de relatório inválido: valor \"%1\" desconhecido em %2")
                          .arg(s, QLatin1String(what))
                          .toStdString());
}

// In these tables the position is the enum value and the text is what stands in saved files.
// Reordering a table changes the meaning of names without an error, and renaming an entry makes
// older files fail to load. Raising a size without adding a name leaves a null pointer at the end.
constexpr std::array<const char*, 2> kPaper{"A4", "Letter"};
constexpr std::array<const char*, 2> kOrientation{"portrait", "landscape"};
constexpr std::array<const char*, 12> kElementKind{"label",  "field",      "memo",     "fieldMemo",
                                                   "image",  "fieldImage", "line",     "rect",
                                                   "region", "system",     "variable", "subReport"};
constexpr std::array<const char*, 5> kSystemVar{"page", "pageNofM", "date", "time", "dateTime"};
constexpr std::array<const char*, 2> kSubMode{"child", "section"};
constexpr std::array<const char*, 2> kLineOrientation{"horizontal", "vertical"};
constexpr std::array<const char*, 3> kAlign{"left", "center", "right"};
// Elements, bands and variables all store their type under the key "kind", each with its own
// table, so "detail" is valid for a band but throws for an element.
constexpr std::array<const char*, 8> kBandKind{"title",       "pageHeader",  "columnHeader", "detail",
                                               "groupHeader", "groupFooter", "summary",      "pageFooter"};
constexpr std::array<const char*, 3> kVariableKind{"sum", "count", "calc"};

// Keeps the alpha channel: opaque red becomes "#ffff0000". An invalid colour, meaning none,
// becomes an empty text.
QString colorText(const QColor& c) {
    return c.isValid() ? c.name(QColor::HexArgb) : QString();
}
// Tells three cases apart: a missing key gives the fallback, an empty text gives no colour, and
// other text must be a colour QColor can parse. The empty case lets an element whose text colour
// is unset survive a save instead of coming back black.
QColor colorValue(const QJsonValue& v, const QColor& fallback) {
    if (v.isUndefined()) return fallback;
    const QString s = v.toString();
    if (s.isEmpty()) return QColor();
    QColor c(s);
    if (!c.isValid())
        throw ReportError(QStringLiteral("Modelo de relatório inválido: cor \"%1\"").arg(s).toStdString());
    return c;
}

// Dropping empty texts loses nothing, since the reader's toString gives an empty text for a
// missing key.
void putIf(QJsonObject& o, const char* key, const QString& v) {
    if (!v.isEmpty()) o.insert(QLatin1String(key), v);
}

QJsonObject fontJson(const FontDef& f) {
    return {{"family", f.family},
            {"size", f.size},
            {"bold", f.bold},
            {"italic", f.italic},
            {"underline", f.underline}};
}

// A missing family or size keeps the FontDef default, while a missing style flag reads as false.
FontDef fontValue(const QJsonObject& o) {
    FontDef f;
    f.family = o.value("family").toString(f.family);
    f.size = o.value("size").toDouble(f.size);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    return f;
}

// A missing key is an empty list, but a value of another type throws; toArray alone would turn it
// into an empty list and silently drop, for example, every band.
QJsonArray arrayOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return {};
    if (!v.isArray())
        throw ReportError(QStringLiteral("Modelo de relatório inválido: \"%1\" não é uma lista")
                              .arg(QLatin1String(key))
                              .toStdString());
    return v.toArray();
}

// Kind, position and size are always written; the rest depends on the value or on the kind.
QJsonObject elementJson(const ElementDef& e) {
    QJsonObject o{{"kind", enumName(e.kind, kElementKind)},
                  {"x", e.x},
                  {"y", e.y},
                  {"width", e.width},
                  {"height", e.height}};
    putIf(o, "name", e.name);
    if (!e.visible) o.insert("visible", false);
    putIf(o, "onPrint", e.onPrint);
    if (!(e.font == FontDef())) o.insert("font", fontJson(e.font));
    // An invalid colour also differs from black, so it is stored as an empty text, which
    // colorValue reads back as no colour.
    if (e.color != QColor(Qt::black)) o.insert("color", colorText(e.color));
    putIf(o, "backColor", colorText(e.backColor));
    if (e.align != HAlign::Left) o.insert("align", enumName(e.align, kAlign));
    if (e.wordWrap) o.insert("wordWrap", true);
    if (e.stretch) o.insert("stretch", true);
    putIf(o, "text", e.text);
    putIf(o, "pipeline", e.pipeline);
    putIf(o, "field", e.field);
    putIf(o, "displayFormat", e.displayFormat);
    if (e.suppressRepeated) o.insert("suppressRepeated", true);
    putIf(o, "variable", e.variable);
    if (e.kind == ElementKind::SystemVar) o.insert("systemVar", enumName(e.systemVar, kSystemVar));
    // Pen and fill settings are stored for lines and rectangles alone; set on another kind of
    // element, they are gone after a save and load.
    if (e.kind == ElementKind::Line || e.kind == ElementKind::Rect) {
        o.insert("penWidth", e.penWidth);
        if (e.kind == ElementKind::Line)
            o.insert("lineOrientation", enumName(e.lineOrientation, kLineOrientation));
        if (e.fillBand) o.insert("fillBand", true);
    }
    // JSON has no raw bytes, so the image goes in as Base64, which is plain ASCII and passes
    // through Latin-1 unchanged.
    if (!e.imageData.isEmpty()) o.insert("imageData", QString::fromLatin1(e.imageData.toBase64()));
    if (!e.children.empty()) {
        QJsonArray a;
        for (const auto& c : e.children) a.append(elementJson(c));
        o.insert("children", a);
    }
    // The container is used as zero or one report, and just the first is saved. The nested report
    // is a complete template with its own format and version, which fromJson checks again. Mode,
    // link fields and keepTogether are saved only along with a sub-report.
    if (!e.subReport.empty()) {
        o.insert("subReport", toJson(e.subReport.front()));
        o.insert("subReportMode", enumName(e.subReportMode, kSubMode));
        putIf(o, "masterField", e.masterField);
        putIf(o, "detailField", e.detailField);
        if (e.keepTogether) o.insert("keepTogether", true);
    }
    return o;
}

ElementDef elementValue(const QJsonObject& o) {
    ElementDef e;
    // Checked first because enumValue would otherwise turn a missing kind into a label without
    // notice.
    if (!o.contains("kind")) throw ReportError("Modelo de relatório inválido: elemento sem \"kind\"");
    e.kind = enumValue(o.value("kind"), kElementKind, "kind", ElementKind::Label);
    e.name = o.value("name").toString();
    e.x = o.value("x").toDouble();
    e.y = o.value("y").toDouble();
    e.width = o.value("width").toDouble();
    e.height = o.value("height").toDouble();
    // Defaults to true because the writer stores this key only when it is false.
    e.visible = o.value("visible").toBool(true);
    e.onPrint = o.value("onPrint").toString();
    if (o.contains("font")) e.font = fontValue(o.value("font").toObject());
    e.color = colorValue(o.value("color"), Qt::black);
    e.backColor = colorValue(o.value("backColor"), QColor());
    e.align = enumValue(o.value("align"), kAlign, "align", HAlign::Left);
    e.wordWrap = o.value("wordWrap").toBool();
    e.stretch = o.value("stretch").toBool();
    e.text = o.value("text").toString();
    e.pipeline = o.value("pipeline").toString();
    e.field = o.value("field").toString();
    e.displayFormat = o.value("displayFormat").toString();
    e.suppressRepeated = o.value("suppressRepeated").toBool();
    e.variable = o.value("variable").toString();
    e.systemVar = enumValue(o.value("systemVar"), kSystemVar, "systemVar", SystemVarKind::PageNumber);
    e.penWidth = o.value("penWidth").toDouble(e.penWidth);
    e.lineOrientation = enumValue(o.value("lineOrientation"), kLineOrientation, "lineOrientation",
                                  LineOrientation::Horizontal);
    e.fillBand = o.value("fillBand").toBool();
    // By default the decoder skips characters that are not Base64, so damaged text gives different
    // bytes, not an error.
    e.imageData = QByteArray::fromBase64(o.value("imageData").toString().toLatin1());
    // An entry that is not an object becomes an empty one and fails the kind check in the nested
    // call.
    for (const auto& c : arrayOf(o, "children")) e.children.push_back(elementValue(c.toObject()));
    if (o.contains("subReport")) {
        // A value that is not an object arrives empty and is refused for its format.
        e.subReport.push_back(fromJson(o.value("subReport").toObject()));
        e.subReportMode =
            enumValue(o.value("subReportMode"), kSubMode, "subReportMode", SubReportMode::Child);
        e.masterField = o.value("masterField").toString();
        e.detailField = o.value("detailField").toString();
        e.keepTogether = o.value("keepTogether").toBool();
    }
    return e;
}

}  // namespace

// Lists keep the order of the definition, and loading appends in that same order. Groups,
// variables and bands are written even when empty.
QJsonObject toJson(const ReportDef& def) {
    QJsonObject page{{"paper", enumName(def.page.paper, kPaper)},
                     {"orientation", enumName(def.page.orientation, kOrientation)},
                     {"marginLeft", def.page.marginLeft},
                     {"marginTop", def.page.marginTop},
                     {"marginRight", def.page.marginRight},
                     {"marginBottom", def.page.marginBottom}};
    // Always stamps the current version, so an older template that is loaded and saved again comes
    // out under the new number.
    QJsonObject o{{"format", kFormat}, {"version", kTemplateVersion}, {"page", page}};
    putIf(o, "name", def.name);
    putIf(o, "title", def.title);
    putIf(o, "author", def.author);
    putIf(o, "pipeline", def.pipeline);
    putIf(o, "beforePrint", def.beforePrint);
    putIf(o, "previewCreated", def.previewCreated);
    QJsonArray groups;
    for (const auto& g : def.groups) {
        QJsonObject go{{"name", g.name}, {"field", g.field}};
        putIf(go, "pipeline", g.pipeline);
        if (g.keepTogether) go.insert("keepTogether", true);
        if (g.newPage) go.insert("newPage", true);
        groups.append(go);
    }
    o.insert("groups", groups);
    QJsonArray vars;
    for (const auto& v : def.variables) {
        QJsonObject vo{{"name", v.name}, {"kind", enumName(v.kind, kVariableKind)}};
        putIf(vo, "pipeline", v.pipeline);
        putIf(vo, "field", v.field);
        putIf(vo, "resetGroup", v.resetGroup);
        if (v.lookAhead) vo.insert("lookAhead", true);
        putIf(vo, "onCalc", v.onCalc);
        vars.append(vo);
    }
    o.insert("variables", vars);
    QJsonArray bands;
    for (const auto& b : def.bands) {
        QJsonObject bo{{"kind", enumName(b.kind, kBandKind)}, {"height", b.height}};
        putIf(bo, "name", b.name);
        putIf(bo, "group", b.group);
        if (!b.visible) bo.insert("visible", false);
        putIf(bo, "beforePrint", b.beforePrint);
        putIf(bo, "afterPrint", b.afterPrint);
        QJsonArray els;
        for (const auto& e : b.elements) els.append(elementJson(e));
        bo.insert("elements", els);
        bands.append(bo);
    }
    o.insert("bands", bands);
    return o;
}

ReportDef fromJson(const QJsonObject& o) {
    if (o.value("format").toString() != kFormat)
        throw ReportError("Modelo de relatório inválido: formato desconhecido");
    // A missing, non-numeric or fractional version becomes -1 and is refused. A version above
    // kTemplateVersion is refused too, since unknown keys are ignored here and its newer settings
    // would be lost silently.
    const int version = o.value("version").toInt(-1);
    if (version < 1 || version > kTemplateVersion)
        throw ReportError(QStringLiteral("Modelo de relatório inválido: versão %1 não suportada")
                              .arg(version)
                              .toStdString());
    // From here on the checks cover enum words, colours, list types and the required kinds. Names
    // of groups, pipelines and handlers are taken as they stand, and a missing one is just empty.
    ReportDef def;
    def.name = o.value("name").toString();
    def.title = o.value("title").toString();
    def.author = o.value("author").toString();
    def.pipeline = o.value("pipeline").toString();
    def.beforePrint = o.value("beforePrint").toString();
    def.previewCreated = o.value("previewCreated").toString();
    // Without a page object every setting below falls back to its default; a single missing margin
    // keeps the one PageDef starts with.
    const QJsonObject page = o.value("page").toObject();
    def.page.paper = enumValue(page.value("paper"), kPaper, "paper", Paper::A4);
    def.page.orientation =
        enumValue(page.value("orientation"), kOrientation, "orientation", Orientation::Portrait);
    def.page.marginLeft = page.value("marginLeft").toDouble(def.page.marginLeft);
    def.page.marginTop = page.value("marginTop").toDouble(def.page.marginTop);
    def.page.marginRight = page.value("marginRight").toDouble(def.page.marginRight);
    def.page.marginBottom = page.value("marginBottom").toDouble(def.page.marginBottom);
    for (const auto& gv : arrayOf(o, "groups")) {
        const QJsonObject go = gv.toObject();
        GroupDef g;
        g.name = go.value("name").toString();
        g.field = go.value("field").toString();
        g.pipeline = go.value("pipeline").toString();
        g.keepTogether = go.value("keepTogether").toBool();
        g.newPage = go.value("newPage").toBool();
        def.groups.push_back(g);
    }
    for (const auto& vv : arrayOf(o, "variables")) {
        const QJsonObject vo = vv.toObject();
        VariableDef v;
        v.name = vo.value("name").toString();
        // Unlike elements and bands, a variable without a kind is accepted and becomes a sum.
        v.kind = enumValue(vo.value("kind"), kVariableKind, "kind", VariableKind::Sum);
        v.pipeline = vo.value("pipeline").toString();
        v.field = vo.value("field").toString();
        v.resetGroup = vo.value("resetGroup").toString();
        v.lookAhead = vo.value("lookAhead").toBool();
        v.onCalc = vo.value("onCalc").toString();
        def.variables.push_back(v);
    }
    for (const auto& bv : arrayOf(o, "bands")) {
        const QJsonObject bo = bv.toObject();
        BandDef b;
        // The Detail fallback on the next line is therefore never used; a band without a kind is
        // an error.
        if (!bo.contains("kind")) throw ReportError("Modelo de relatório inválido: faixa sem \"kind\"");
        b.kind = enumValue(bo.value("kind"), kBandKind, "kind", BandKind::Detail);
        b.height = bo.value("height").toDouble();
        b.name = bo.value("name").toString();
        b.group = bo.value("group").toString();
        b.visible = bo.value("visible").toBool(true);
        b.beforePrint = bo.value("beforePrint").toString();
        b.afterPrint = bo.value("afterPrint").toString();
        for (const auto& ev : arrayOf(bo, "elements")) b.elements.push_back(elementValue(ev.toObject()));
        def.bands.push_back(std::move(b));
    }
    return def;
}

// QJsonObject keeps its keys sorted, so equal definitions give equal bytes whatever order the keys
// were inserted in.
QByteArray saveTemplate(const ReportDef& def) {
    return QJsonDocument(toJson(def)).toJson(QJsonDocument::Indented);
}

ReportDef loadTemplate(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // Two refusals share one message: bytes that are not JSON give the parser's reason, while
    // valid JSON with a list at the top, such as [1], is reported as not being an object.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ReportError(QStringLiteral("Modelo de relatório inválido: %1 (posição %2)")
                              .arg(err.error != QJsonParseError::NoError ? err.errorString()
                                                                         : QStringLiteral("não é um objeto"))
                              .arg(err.offset)
                              .toStdString());
    return fromJson(doc.object());
}

void saveTemplateFile(const ReportDef& def, const QString& path) {
    // A result of 0 means success; any other is an error code that motivoGravacao turns into text.
    // The whole template is built in memory before the write starts.
    if (const int error = compartilhada::grava(path, saveTemplate(def)))
        throw ReportError(QStringLiteral("Não foi possível gravar o modelo \"%1\": %2")
                              .arg(path, compartilhada::motivoGravacao(error))
                              .toStdString());
}

ReportDef loadTemplateFile(const QString& path) {
    QByteArray bytes;
    // The size limit goes to the read and again to motivoLeitura for the message. The bytes are
    // parsed only after a result of 0; parse and content errors then come from loadTemplate and do
    // not name the path.
    const int error = compartilhada::le(path, kMaxTemplateBytes, bytes);
    if (error != 0)
        throw ReportError(QStringLiteral("Não foi possível ler o modelo \"%1\": %2")
                              .arg(path, compartilhada::motivoLeitura(error, kMaxTemplateBytes))
                              .toStdString());
    return loadTemplate(bytes);
}

}  // namespace report
