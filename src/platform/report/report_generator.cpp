#include "platform/report/report_generator.h"

#include "platform/dataset/field.h"
#include "platform/dataset/work_pulse.h"
#include "platform/report/display_format.h"
#include "platform/report/pipeline.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace report {

namespace {

constexpr double kEps = 0.001;
constexpr double kTextPad = 0.0;

// An item of a band before placement; geometry relative to the band's top-left corner.
struct BandItem {
    PageItem item;
    bool splitLines = false;  // memo lines may continue on the next page
    bool splitRect = false;   // rectangle that follows the band's height (background)
    bool repeated = false;    // suppressible repeat of the previous row's value
    bool pageVars = false;    // text holds "{page}"
};

struct BandInstance {
    double height = 0;
    double xOffset = 0;
    bool detail = false;
    bool groupHeader = false;
    bool groupFooter = false;  // a group's totals: printed on the page of the group's last rows
    bool withRows = false;     // a summary: printed on the page of the last rows, never alone
    int keep = 0;              // the block kept together it was placed with (0: none)
    std::vector<BandItem> items;
};

// Builds the bands that every page of a section repeats.
class PageBandSource {
  public:
    virtual ~PageBandSource() = default;
    virtual bool pageHeader(BandInstance& out) = 0;
    virtual bool columnHeader(BandInstance& out) = 0;
    virtual bool pageFooter(BandInstance& out) = 0;
    virtual double footerHeight() const = 0;
};

class Paginator {
  public:
    Paginator(PageModel& model, const PageSetup& setup) : model_(model), setup_(setup) {}

    int currentPage() const { return open_ ? model_.pageCount() : model_.pageCount() + 1; }

    void pushSource(PageBandSource* src) {
        if (open_ && !contentOnPage_ && !sources_.empty()) {
            // A page opened by the enclosing report that got no content: the section starts there.
            model_.pages().pop_back();
            open_ = false;
        }
        if (open_) endPage();
        sources_.push_back(src);
    }
    void popSource() {
        if (open_) endPage();
        sources_.pop_back();
    }
    void setPendingTitle(BandInstance inst) {
        pendingTitle_ = std::move(inst);
        hasTitle_ = true;
    }
    void ensurePage() {
        if (!open_) startPage();
    }
    void finish() {
        if (open_) endPage();
    }

    void add(BandInstance inst) {
        if (!blocks_.empty()) {
            blocks_.back()->entries.push_back(Entry::band(std::move(inst)));
            return;
        }
        place(std::move(inst));
    }
    void requestNewPage() {
        if (!blocks_.empty()) {
            blocks_.back()->entries.push_back(Entry::pageBreak());
            return;
        }
        if (open_ && contentOnPage_) newPage();
    }
    void beginKeep() { blocks_.push_back(std::make_unique<Block>()); }
    void endKeep() {
        if (blocks_.empty()) return;
        std::unique_ptr<Block> b = std::move(blocks_.back());
        blocks_.pop_back();
        if (!blocks_.empty()) {
            Entry e;
            e.block = std::move(b);
            blocks_.back()->entries.push_back(std::move(e));
        } else {
            layoutBlock(*b);
        }
    }
    void flushKeeps() {
        while (!blocks_.empty()) endKeep();
    }

  private:
    struct Block;
    struct Entry {
        bool isBreak = false;
        BandInstance inst;
        std::unique_ptr<Block> block;
        static Entry band(BandInstance i) {
            Entry e;
            e.inst = std::move(i);
            return e;
        }
        static Entry pageBreak() {
            Entry e;
            e.isBreak = true;
            return e;
        }
    };
    struct Block {
        std::vector<Entry> entries;
    };

    double bottom() const { return bottom_; }

    void startPage() {
        model_.pages().emplace_back();
        placed_.clear();
        open_ = true;
        y_ = setup_.marginTop;
        PageBandSource* src = sources_.empty() ? nullptr : sources_.back();
        bottom_ = setup_.pageHeight() - setup_.marginBottom - (src ? src->footerHeight() : 0);
        BandInstance b;
        if (src && src->pageHeader(b)) placeRaw(b);
        if (hasTitle_) {
            hasTitle_ = false;
            place(std::move(pendingTitle_), false);
        }
        BandInstance c;
        if (src && src->columnHeader(c)) placeRaw(c);
        room_ = bottom_ - y_;
        contentOnPage_ = false;
        firstDetail_ = true;
    }

    void endPage() {
        PageBandSource* src = sources_.empty() ? nullptr : sources_.back();
        BandInstance f;
        if (src && src->pageFooter(f)) {
            y_ = setup_.pageHeight() - setup_.marginBottom - f.height;
            placeRaw(f);
        }
        open_ = false;
    }

    void newPage() {
        endPage();
        startPage();
    }

    static bool splittable(const BandInstance& inst) {
        return std::any_of(inst.items.begin(), inst.items.end(),
                           [](const BandItem& i) { return i.splitLines; });
    }

    // Cuts a band at `h` (relative): items above stay, memo lines are shared, items below move on.
    static std::pair<BandInstance, BandInstance> split(const BandInstance& inst, double h) {
        double cut = h;
        for (const auto& bi : inst.items) {
            if (bi.splitLines || bi.splitRect) continue;
            const QRectF& r = bi.item.rect;
            if (r.top() < cut - kEps && r.bottom() > cut + kEps && r.top() > kEps) cut = r.top();
        }
        BandInstance a, b;
        a.xOffset = b.xOffset = inst.xOffset;
        a.detail = b.detail = inst.detail;
        a.groupHeader = b.groupHeader = inst.groupHeader;
        a.groupFooter = b.groupFooter = inst.groupFooter;
        a.keep = b.keep = inst.keep;
        a.height = cut;
        double bHeight = std::max(0.0, inst.height - cut);
        for (const auto& bi : inst.items) {
            const QRectF& r = bi.item.rect;
            if (bi.splitLines && r.top() < cut - kEps && r.bottom() > cut + kEps) {
                const QStringList lines = bi.item.lines();
                const double lh = bi.item.lineHeight > 0 ? bi.item.lineHeight : 1;
                const int fit = std::max(0, static_cast<int>(std::floor((cut - r.top()) / lh + kEps)));
                BandItem head = bi, tail = bi;
                head.item.text = lines.mid(0, fit).join(u'\n');
                head.item.rect.setHeight(fit * lh);
                tail.item.text = lines.mid(fit).join(u'\n');
                tail.item.rect = QRectF(r.left(), 0, r.width(), (lines.size() - fit) * lh);
                if (fit > 0) a.items.push_back(head);
                b.items.push_back(tail);
                bHeight = std::max(bHeight, tail.item.rect.height());
            } else if (bi.splitRect && r.top() < cut - kEps && r.bottom() > cut + kEps) {
                BandItem head = bi, tail = bi;
                head.item.rect.setBottom(cut);
                tail.item.rect = QRectF(r.left(), 0, r.width(), r.bottom() - cut);
                a.items.push_back(head);
                b.items.push_back(tail);
            } else if (r.top() < cut - kEps || (r.top() <= kEps && cut <= kEps)) {
                a.items.push_back(bi);
            } else {
                BandItem moved = bi;
                moved.item.rect.translate(0, -cut);
                b.items.push_back(moved);
            }
        }
        // Backgrounds of the rest follow the rest's height.
        for (auto& bi : b.items)
            if (bi.splitRect && bi.item.rect.top() <= kEps) bi.item.rect.setHeight(bHeight);
        b.height = bHeight;
        return {std::move(a), std::move(b)};
    }

    void place(BandInstance inst, bool markContent = true) {
        ensurePage();
        for (int guard = 0; guard < 100000; ++guard) {
            const double rem = bottom() - y_;
            if (inst.height <= rem + kEps) {
                placeRaw(inst);
                if (markContent) {
                    contentOnPage_ = true;
                    placed_.push_back({std::move(inst), model_.pages().back().items.size(), y_});
                }
                return;
            }
            if ((inst.withRows || inst.groupFooter) && contentOnPage_) {
                // The summary (or a group's totals) does not fit under the last rows: the last row
                // (with the group header above it and what follows it) moves over with it.
                moveLastRowsOver();
                continue;
            }
            // A row whose text wrapped moves whole to the next page when it fits there: its lines
            // are split only when they are longer than a page.
            const bool wholeRow = inst.detail && contentOnPage_ && inst.height <= room_ + kEps;
            if (splittable(inst) && rem > 0 && !wholeRow) {
                auto [head, tail] = split(inst, rem);
                if (head.height > kEps && !head.items.empty()) {
                    placeRaw(head);
                    contentOnPage_ = true;
                    newPage();
                    inst = std::move(tail);
                    continue;
                }
            }
            if (contentOnPage_) {
                newPage();
                continue;
            }
            // Taller than an empty page and not splittable: print it and let it overflow.
            placeRaw(inst);
            if (markContent) contentOnPage_ = true;
            return;
        }
    }

    // Takes the last detail band of the page, with the group headers just above it and the bands
    // after it, off the page and places them on a new one; only a new page when no row can move
    // (none, or nothing would stay above it).
    void moveLastRowsOver() {
        std::size_t k = placed_.size();
        while (k > 0 && !placed_[k - 1].inst.detail) --k;
        if (k > 0) --k;
        while (k > 0 && placed_[k - 1].inst.groupHeader) --k;
        // A block kept together moves whole when something stays above it.
        if (k < placed_.size() && placed_[k].inst.keep != 0) {
            std::size_t start = k;
            while (start > 0 && placed_[start - 1].inst.keep == placed_[k].inst.keep) --start;
            if (start > 0) k = start;
        }
        std::vector<BandInstance> moved;
        if (k > 0 && k < placed_.size()) {
            for (std::size_t i = k; i < placed_.size(); ++i) moved.push_back(std::move(placed_[i].inst));
            Page& page = model_.pages().back();
            for (const BandInstance& b : moved)
                if (b.detail) --page.rows;
            const std::size_t first = placed_[k - 1].endItem;
            page.items.erase(page.items.begin() + static_cast<std::ptrdiff_t>(first), page.items.end());
            y_ = placed_[k - 1].endY;
            placed_.resize(k);
        }
        newPage();
        for (BandInstance& b : moved) place(std::move(b));
    }

    void placeRaw(const BandInstance& inst) {
        Page& page = model_.pages().back();
        const QString pageText = QString::number(model_.pageCount());
        const double dx = setup_.marginLeft + inst.xOffset;
        for (const auto& bi : inst.items) {
            PageItem item = bi.item;
            item.rect.translate(dx, y_);
            if (bi.pageVars) {
                item.text.replace(QStringLiteral("{page}"), pageText);
                item.text.replace(QStringLiteral("{page:00}"), pageText.rightJustified(2, u'0'));
            }
            if (bi.repeated && inst.detail && !firstDetail_) {
                item.text.clear();
                item.number = QVariant();
            }
            page.items.push_back(std::move(item));
        }
        if (inst.detail) {
            firstDetail_ = false;
            ++page.rows;
        }
        if (inst.withRows) page.summary = true;
        y_ += inst.height;
    }

    static double blockHeight(const Block& b, bool& hasBreak) {
        double h = 0;
        for (const auto& e : b.entries) {
            if (e.isBreak)
                hasBreak = true;
            else if (e.block)
                h += blockHeight(*e.block, hasBreak);
            else
                h += e.inst.height;
        }
        return h;
    }

    void placeFlat(Block& b) {
        for (auto& e : b.entries) {
            if (e.isBreak) {
                requestNewPage();
            } else if (e.block) {
                placeFlat(*e.block);
            } else {
                if (e.inst.keep == 0) e.inst.keep = keep_;
                place(std::move(e.inst));
            }
        }
    }

    // A block that fits on the page: its bands remember it, so that they move on together.
    void placeKept(Block& b) {
        const bool outermost = keep_ == 0;
        if (outermost) keep_ = ++keeps_;
        placeFlat(b);
        if (outermost) keep_ = 0;
    }

    void layoutBlock(Block& b) {
        ensurePage();
        bool hasBreak = false;
        const double h = blockHeight(b, hasBreak);
        if (!hasBreak && h <= bottom() - y_ + kEps) {
            placeKept(b);
            return;
        }
        // Does not fit here: start on a fresh page; if it still does not fit, it flows on.
        if (!hasBreak && contentOnPage_) newPage();
        if (!hasBreak && h <= bottom() - y_ + kEps) {
            placeKept(b);
            return;
        }
        for (auto& e : b.entries) {
            if (e.isBreak)
                requestNewPage();
            else if (e.block)
                layoutBlock(*e.block);
            else
                place(std::move(e.inst));
        }
    }

    // A content band on the open page: where its items and its room end.
    struct Placed {
        BandInstance inst;
        std::size_t endItem = 0;
        double endY = 0;
    };

    PageModel& model_;
    PageSetup setup_;
    std::vector<Placed> placed_;
    std::vector<PageBandSource*> sources_;
    std::vector<std::unique_ptr<Block>> blocks_;
    BandInstance pendingTitle_;
    bool hasTitle_ = false;
    bool open_ = false;
    bool contentOnPage_ = false;
    bool firstDetail_ = true;
    double y_ = 0;
    double bottom_ = 0;
    double room_ = 0;  // what the last page started had under its headers
    int keep_ = 0;     // the block kept together being placed
    int keeps_ = 0;
};

struct Shared {
    const PipelineSet& pipelines;
    const HandlerRegistry& handlers;
    const TextMeasurer& measurer;
    PageModel& model;
    Paginator& paginator;
    QString date, time;
};

// A field an element prints or a total adds must be one its pipeline has: any other reads empty on
// every row. A pipeline that cannot tell its fields yet (a closed dataset) is taken at its word.
void checkField(const QString& owner, const QString& pipeline, const QString& field,
                const PipelineSet& pipelines) {
    if (field.isEmpty()) return;
    if (const Pipeline* p = pipeline.isEmpty() ? nullptr : pipelines.value(pipeline, nullptr)) {
        if (!p->fieldsKnown()) return;
        const QStringList names = p->fieldNames();
        if (std::any_of(names.begin(), names.end(),
                        [&](const QString& n) { return n.compare(field, Qt::CaseInsensitive) == 0; }))
            return;
    }
    const QString where = pipeline.isEmpty() ? QStringLiteral(": o relatório não tem dados")
                                             : QStringLiteral(" em \"%1\"").arg(pipeline);
    throw ReportError(QStringLiteral("Campo \"%1\" %2 não existe%3").arg(field, owner, where).toStdString());
}

// What the definition hides when the print starts is not judged: it prints only if a handler shows it.
void checkElementFields(const std::vector<ElementDef>& elements, const QString& reportPipeline,
                        const PipelineSet& pipelines, bool subReports) {
    for (const ElementDef& e : elements) {
        if (!e.visible) continue;
        if (e.kind == ElementKind::Field || e.kind == ElementKind::FieldMemo || e.kind == ElementKind::FieldImage)
            checkField(QStringLiteral("do elemento \"%1\"").arg(e.name),
                       e.pipeline.isEmpty() ? reportPipeline : e.pipeline, e.field, pipelines);
        checkElementFields(e.children, reportPipeline, pipelines, subReports);
        if (subReports && e.kind == ElementKind::SubReport)
            for (const ReportDef& sub : e.subReport) checkFields(sub, pipelines);
    }
}

// The fields of one report's elements and totals; those of its sub-reports when asked.
void checkReportFields(const ReportDef& def, const PipelineSet& pipelines, bool subReports) {
    for (const BandDef& b : def.bands)
        if (b.visible) checkElementFields(b.elements, def.pipeline, pipelines, subReports);
    for (const VariableDef& v : def.variables)
        if (v.kind != VariableKind::Calc)
            checkField(QStringLiteral("do total \"%1\"").arg(v.name),
                       v.pipeline.isEmpty() ? def.pipeline : v.pipeline, v.field, pipelines);
}

QVariant comparable(const QVariant& v) {
    if (auto d = toDecimal(v)) return d->normalized().toString();
    return v;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() != b.isNull()) return false;
    return comparable(a) == comparable(b);
}

// One report or sub-report being generated.
class Run : public ReportContext, public PageBandSource {
  public:
    Run(Shared& shared, const ReportDef& def, Run* parent) : s_(shared), def_(def), parent_(parent) {
        if (!def_.pipeline.isEmpty()) {
            pipe_ = s_.pipelines.value(def_.pipeline, nullptr);
            if (!pipe_)
                throw ReportError(
                    QStringLiteral("Pipeline \"%1\" não encontrado").arg(def_.pipeline).toStdString());
        }
        for (auto& band : def_.bands) {
            if (!band.name.isEmpty()) bands_.insert(band.name, &band);
            checkHandler(band.beforePrint);
            checkHandler(band.afterPrint);
            indexElements(band.elements);
        }
        checkHandler(def_.beforePrint);
        checkHandler(def_.previewCreated);
        for (std::size_t i = 0; i < def_.groups.size(); ++i)
            groupIndex_.insert(def_.groups[i].name, static_cast<int>(i));
        for (auto& b : def_.bands)
            if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) &&
                !groupIndex_.contains(b.group))
                throw ReportError(QStringLiteral("Grupo \"%1\" não definido").arg(b.group).toStdString());
        for (const auto& v : def_.variables) {
            checkHandler(v.onCalc);
            Var var;
            var.def = &v;
            var.resetLevel = v.resetGroup.isEmpty() ? -1 : groupIndex_.value(v.resetGroup, -2);
            if (var.resetLevel == -2)
                throw ReportError(
                    QStringLiteral("Grupo \"%1\" não definido").arg(v.resetGroup).toStdString());
            resetVar(var);
            varIndex_.insert(v.name, static_cast<int>(vars_.size()));
            vars_.push_back(var);
        }
        // Fields read after the row has moved on (group footers, summary) are kept per row.
        for (const auto& b : def_.bands)
            if (b.kind == BandKind::GroupFooter || b.kind == BandKind::Summary) collectFields(b.elements);
        for (const auto& g : def_.groups) keptFields_.insert(g.field);
    }

    // --- ReportContext
    ElementDef* element(const QString& name) override {
        if (ElementDef* e = elements_.value(name, nullptr)) return e;
        return parent_ ? parent_->element(name) : nullptr;
    }
    BandDef* band(const QString& name) override {
        if (BandDef* b = bands_.value(name, nullptr)) return b;
        return parent_ ? parent_->band(name) : nullptr;
    }
    ReportDef& report() override { return def_; }
    QVariant value(const QString& field) const override {
        if (!pipe_) return {};
        if (useKept_) {
            auto it = kept_.constFind(field.toUpper());
            if (it != kept_.cend()) return *it;
        }
        return pipe_->value(field);
    }
    QVariant value(const QString& pipeline, const QString& field) const override {
        if (pipeline.isEmpty() || pipeline == def_.pipeline) return value(field);
        if (parent_ && parent_->def_.pipeline == pipeline) return parent_->value(field);
        Pipeline* p = s_.pipelines.value(pipeline, nullptr);
        return p ? p->value(field) : QVariant();
    }
    QVariant variable(const QString& name) const override {
        const int i = varIndex_.value(name, -1);
        if (i < 0) return parent_ ? parent_->variable(name) : QVariant();
        return shownValue(vars_[static_cast<std::size_t>(i)]);
    }
    Pipeline* pipeline(const QString& name) const override { return s_.pipelines.value(name, nullptr); }
    int pageNumber() const override { return s_.paginator.currentPage(); }

    // --- PageBandSource
    bool pageHeader(BandInstance& out) override { return buildIf(BandKind::PageHeader, {}, out); }
    bool columnHeader(BandInstance& out) override { return buildIf(BandKind::ColumnHeader, {}, out); }
    bool pageFooter(BandInstance& out) override { return buildIf(BandKind::PageFooter, {}, out); }
    double footerHeight() const override {
        const BandDef* f = def_.findBand(BandKind::PageFooter);
        return f && f->visible ? f->height : 0;
    }

    void firePreviewCreated() { fire(def_.previewCreated); }

    enum class Mode { Main, Child, Section };

    // Generates the whole report (or one run of a child sub-report for the parent's row).
    void execute(Mode mode, double xOffset) {
        mode_ = mode;
        xOffset_ = xOffset;
        Paginator& pg = s_.paginator;
        fire(def_.beforePrint);
        // Once the report's own preparation has opened its data.
        if (!fieldsChecked_) {
            checkReportFields(def_, s_.pipelines, false);
            fieldsChecked_ = true;
        }
        resetAll();
        if (hasLookAhead()) lookAheadPass();
        resetAll();

        if (mode != Mode::Child) pg.pushSource(this);
        BandInstance title;
        if (buildIf(BandKind::Title, {}, title)) {
            if (mode == Mode::Child)
                emitBand(std::move(title), BandKind::Title);
            else
                pg.setPendingTitle(std::move(title));
        }
        if (mode != Mode::Child) pg.ensurePage();

        const int groups = static_cast<int>(def_.groups.size());
        if (pipe_) {
            pipe_->first();
            skipUnmatched();
            bool first = true;
            std::vector<QVariant> current(static_cast<std::size_t>(groups));
            while (!pipe_->eof()) {
                for (int g = 0; g < groups; ++g) current[static_cast<std::size_t>(g)] = groupValue(g);
                int level = groups;
                if (first)
                    level = 0;
                else
                    for (int g = 0; g < groups; ++g)
                        if (!sameValue(current[static_cast<std::size_t>(g)],
                                       groupValues_[static_cast<std::size_t>(g)])) {
                            level = g;
                            break;
                        }
                if (!first && level < groups) closeGroups(level);
                if (level < groups) openGroups(level, current);
                accumulate();
                printDetail();
                keepRow();
                pipe_->next();
                skipUnmatched();
                first = false;
                ds::WorkPulse::beat();
            }
            if (!first) closeGroups(0);
        } else if (def_.pipeline.isEmpty()) {
            printDetail();
        }
        useKept_ = pipe_ != nullptr && !kept_.isEmpty();
        BandInstance summary;
        if (buildIf(BandKind::Summary, {}, summary)) emitBand(std::move(summary), BandKind::Summary);
        useKept_ = false;
        if (mode != Mode::Child) {
            pg.flushKeeps();
            pg.popSource();
        }
    }

  private:
    struct Var {
        const VariableDef* def = nullptr;
        int resetLevel = -1;
        QVariant value;
        std::vector<db::Decimal> ahead;  // look-ahead results per instance of the reset group
    };

    void checkHandler(const QString& name) const {
        if (!name.isEmpty() && !s_.handlers.contains(name))
            throw ReportError(
                QStringLiteral("Manipulador de evento \"%1\" não registrado").arg(name).toStdString());
    }

    void indexElements(std::vector<ElementDef>& elements) {
        for (auto& e : elements) {
            if (!e.name.isEmpty()) elements_.insert(e.name, &e);
            checkHandler(e.onPrint);
            indexElements(e.children);
        }
    }

    void collectFields(const std::vector<ElementDef>& elements) {
        for (const auto& e : elements) {
            if (!e.field.isEmpty() && (e.pipeline.isEmpty() || e.pipeline == def_.pipeline))
                keptFields_.insert(e.field);
            collectFields(e.children);
        }
    }

    void keepRow() {
        if (keptFields_.isEmpty()) return;
        for (const QString& f : keptFields_) kept_.insert(f.toUpper(), pipe_->value(f));
    }

    void fire(const QString& name, ElementDef* element = nullptr, QString* text = nullptr,
              QVariant* value = nullptr) {
        if (name.isEmpty()) return;
        if (const Handler* h = s_.handlers.find(name)) {
            EventArgs args{*this, element, text, value};
            (*h)(args);
        }
    }

    QVariant groupValue(int g) const {
        const GroupDef& gd = def_.groups[static_cast<std::size_t>(g)];
        return value(gd.pipeline, gd.field);
    }

    bool matchesMaster() const {
        if (!link_ || link_->detailField.isEmpty()) return true;
        return sameValue(pipe_->value(link_->detailField), parent_->value(link_->masterField));
    }

    void skipUnmatched() {
        while (!pipe_->eof() && !matchesMaster()) pipe_->next();
    }

    static void resetVar(Var& v) {
        switch (v.def->kind) {
            case VariableKind::Sum:
                v.value = QVariant::fromValue(db::Decimal());
                break;
            case VariableKind::Count:
                v.value = 0;
                break;
            case VariableKind::Calc:
                v.value = QVariant();
                break;
        }
    }

    void resetAll() {
        for (auto& v : vars_) resetVar(v);
        groupValues_.assign(def_.groups.size(), QVariant());
        groupInstance_.assign(def_.groups.size(), -1);
        lastValues_.clear();
        kept_.clear();
    }

    bool hasLookAhead() const {
        return std::any_of(vars_.begin(), vars_.end(), [](const Var& v) { return v.def->lookAhead; });
    }

    void addTo(const Var& v, db::Decimal& total) const {
        if (v.def->kind == VariableKind::Count) {
            if (v.def->field.isEmpty() || !value(v.def->pipeline, v.def->field).isNull())
                total += db::Decimal::fromInt(1);
        } else if (v.def->kind == VariableKind::Sum) {
            if (auto d = toDecimal(value(v.def->pipeline, v.def->field))) total += *d;
        }
    }

    // First pass: the final value of every look-ahead total in every instance of its scope.
    void lookAheadPass() {
        if (!pipe_) return;
        const int groups = static_cast<int>(def_.groups.size());
        std::vector<QVariant> last(static_cast<std::size_t>(groups));
        std::vector<int> instance(static_cast<std::size_t>(groups), -1);
        for (auto& v : vars_) v.ahead.clear();
        pipe_->first();
        skipUnmatched();
        bool first = true;
        while (!pipe_->eof()) {
            int level = first ? 0 : groups;
            for (int g = 0; g < groups && !first; ++g)
                if (!sameValue(groupValue(g), last[static_cast<std::size_t>(g)])) {
                    level = g;
                    break;
                }
            for (int g = level; g < groups; ++g) {
                ++instance[static_cast<std::size_t>(g)];
                last[static_cast<std::size_t>(g)] = groupValue(g);
            }
            for (auto& v : vars_) {
                if (!v.def->lookAhead) continue;
                const std::size_t slot =
                    v.resetLevel < 0
                        ? 0
                        : static_cast<std::size_t>(instance[static_cast<std::size_t>(v.resetLevel)]);
                if (v.ahead.size() <= slot) v.ahead.resize(slot + 1);
                addTo(v, v.ahead[slot]);
            }
            pipe_->next();
            skipUnmatched();
            first = false;
            ds::WorkPulse::beat();
        }
    }

    QVariant shownValue(const Var& v) const {
        if (!v.def->lookAhead || v.def->kind == VariableKind::Calc) return v.value;
        const int slot = v.resetLevel < 0 ? 0 : groupInstance_[static_cast<std::size_t>(v.resetLevel)];
        db::Decimal total;
        if (slot >= 0 && static_cast<std::size_t>(slot) < v.ahead.size())
            total = v.ahead[static_cast<std::size_t>(slot)];
        if (v.def->kind == VariableKind::Count) return QVariant::fromValue(total.toInt64());
        return QVariant::fromValue(total);
    }

    void accumulate() {
        for (auto& v : vars_) {
            if (v.def->kind == VariableKind::Calc) {
                fire(v.def->onCalc, nullptr, nullptr, &v.value);
                continue;
            }
            db::Decimal total = v.def->kind == VariableKind::Count
                                    ? db::Decimal::fromInt(v.value.toLongLong())
                                    : v.value.value<db::Decimal>();
            addTo(v, total);
            v.value = v.def->kind == VariableKind::Count ? QVariant::fromValue(total.toInt64())
                                                         : QVariant::fromValue(total);
        }
    }

    void openGroups(int level, const std::vector<QVariant>& current) {
        const int groups = static_cast<int>(def_.groups.size());
        for (int g = level; g < groups; ++g) {
            const GroupDef& gd = def_.groups[static_cast<std::size_t>(g)];
            groupValues_[static_cast<std::size_t>(g)] = current[static_cast<std::size_t>(g)];
            ++groupInstance_[static_cast<std::size_t>(g)];
            for (auto& v : vars_)
                if (v.resetLevel == g) resetVar(v);
            if (gd.newPage && mode_ != Mode::Child) s_.paginator.requestNewPage();
            if (gd.keepTogether) s_.paginator.beginKeep();
            BandInstance header;
            if (buildIf(BandKind::GroupHeader, gd.name, header))
                emitBand(std::move(header), BandKind::GroupHeader);
        }
        lastValues_.clear();
    }

    void closeGroups(int level) {
        useKept_ = true;
        for (int g = static_cast<int>(def_.groups.size()) - 1; g >= level; --g) {
            const GroupDef& gd = def_.groups[static_cast<std::size_t>(g)];
            BandInstance footer;
            if (buildIf(BandKind::GroupFooter, gd.name, footer))
                emitBand(std::move(footer), BandKind::GroupFooter);
            if (gd.keepTogether) s_.paginator.endKeep();
        }
        useKept_ = false;
    }

    void printDetail() {
        BandInstance detail;
        if (buildIf(BandKind::Detail, {}, detail)) emitBand(std::move(detail), BandKind::Detail);
    }

    // Band events, layout and emission; sub-reports of the band follow it.
    bool buildIf(BandKind kind, const QString& group, BandInstance& out) {
        BandDef* band = def_.findBand(kind, group);
        if (!band) return false;
        fire(band->beforePrint);
        if (!band->visible) return false;
        pendingSubs_.clear();
        out = layoutBand(*band);
        out.xOffset = xOffset_;
        out.detail = kind == BandKind::Detail;
        out.groupHeader = kind == BandKind::GroupHeader;
        out.groupFooter = kind == BandKind::GroupFooter && mode_ != Mode::Child;
        out.withRows = kind == BandKind::Summary && mode_ != Mode::Child;
        currentBand_ = band;
        if (kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::ColumnHeader) {
            fire(band->afterPrint);
            currentBand_ = nullptr;
        }
        return true;
    }

    void emitBand(BandInstance inst, BandKind kind) {
        std::vector<ElementDef*> subs = std::move(pendingSubs_);
        pendingSubs_.clear();
        BandDef* band = currentBand_;
        currentBand_ = nullptr;
        if (inst.height > kEps || !inst.items.empty()) s_.paginator.add(std::move(inst));
        for (ElementDef* e : subs) runSub(*e);
        if (band) fire(band->afterPrint);
        (void)kind;
    }

    void runSub(ElementDef& e) {
        auto& child = children_[&e];
        if (!child) {
            child = std::make_unique<Run>(s_, e.subReport.front(), this);
            child->link_ = &e;
        }
        if (e.subReportMode == SubReportMode::Section) {
            child->execute(Mode::Section, 0);
            return;
        }
        if (e.keepTogether) s_.paginator.beginKeep();
        child->execute(Mode::Child, xOffset_ + e.x);
        if (e.keepTogether) s_.paginator.endKeep();
    }

    struct Laid {
        ElementDef* e = nullptr;
        QString text;
        QVariant number;
        QStringList lines;
        double lineHeight = 0;
        double height = 0;
        double growth = 0;
        double shift = 0;
        bool stretches = false;
        bool repeated = false;
        bool pageVars = false;
        bool needsPageCount = false;
        bool cut = false;
        bool wider = false;
    };

    // A line wider than its element is cut at the element's edge; a number is never cut (it
    // prints whole and is marked, its element being too narrow).
    void fitLine(Laid& l) const {
        const ElementDef& e = *l.e;
        QString& line = l.lines.front();
        if (e.width <= 0 || line.isEmpty()) return;
        // Blanks at the end take no room on the page.
        const QString visible = ds::convert::withoutTrailingBlanks(line, ds::convert::TrailingBlanks::WhiteSpace);
        if (s_.measurer.textWidth(visible, e.font) <= e.width + kEps) return;
        if (isNumberText(visible)) {
            l.wider = true;
            return;
        }
        qsizetype fits = 0, over = visible.size();
        while (over - fits > 1) {
            const qsizetype mid = (fits + over) / 2;
            if (s_.measurer.textWidth(visible.left(mid), e.font) <= e.width + kEps)
                fits = mid;
            else
                over = mid;
        }
        line = visible.left(fits);
        l.cut = true;
    }

    static bool isMemo(const ElementDef& e) {
        return e.kind == ElementKind::Memo || e.kind == ElementKind::FieldMemo;
    }

    // A wrapped line wider than its element holds a number kept whole (only such lines are measured).
    void markWider(Laid& l) const {
        const ElementDef& e = *l.e;
        for (const QString& line : l.lines)
            if (isNumberText(line) && s_.measurer.textWidth(line, e.font) > e.width - 2 * kTextPad + kEps)
                l.wider = true;
    }

    // A text of the data never loses a character: too wide for its element it wraps, more lines
    // than the element holds stretch it, and its band grows with it. The page footer keeps the
    // height the page reserves for it. Blanks at the end take no line.
    void keepWhole(Laid& l) const {
        const ElementDef& e = *l.e;
        l.lines = s_.measurer.wrap(
            ds::convert::withoutTrailingBlanks(l.text, ds::convert::TrailingBlanks::WhiteSpace), e.font,
            e.width - 2 * kTextPad);
        l.cut = false;
        markWider(l);
        const double needed = l.lines.size() * l.lineHeight;
        if (needed > e.height + kEps) {
            l.stretches = true;
            l.height = needed;
            l.growth = needed - e.height;
        }
    }

    void collect(std::vector<ElementDef>& elements, std::vector<Laid>& out, bool dataWhole) {
        for (auto& e : elements) {
            if (e.kind == ElementKind::Region) {
                fire(e.onPrint, &e);
                if (!e.visible) continue;
                if (e.backColor.isValid() || e.penWidth > 0) {
                    Laid l;
                    l.e = &e;
                    l.height = e.height;
                    out.push_back(l);
                }
                collect(e.children, out, dataWhole);
                continue;
            }
            if (e.kind == ElementKind::SubReport) {
                if (e.visible && !e.subReport.empty()) pendingSubs_.push_back(&e);
                continue;
            }
            Laid l;
            l.e = &e;
            QVariant raw;
            switch (e.kind) {
                case ElementKind::Label:
                case ElementKind::Memo:
                    l.text = e.text;
                    break;
                case ElementKind::Field:
                case ElementKind::FieldMemo:
                    raw = value(e.pipeline, e.field);
                    l.text = formatValue(raw, e.displayFormat);
                    if (isNumeric(raw)) l.number = QVariant::fromValue(*toDecimal(raw));
                    break;
                case ElementKind::Variable:
                    raw = variable(e.variable);
                    l.text = formatValue(raw, e.displayFormat);
                    if (isNumeric(raw)) l.number = QVariant::fromValue(*toDecimal(raw));
                    break;
                case ElementKind::SystemVar:
                    l.text = systemText(e);
                    break;
                default:
                    break;
            }
            fire(e.onPrint, &e, &l.text);
            if (!e.visible) continue;
            if (e.kind == ElementKind::Label || e.kind == ElementKind::Memo) l.number = QVariant();
            if (e.suppressRepeated && e.kind == ElementKind::Field) {
                auto it = lastValues_.find(&e);
                l.repeated = it != lastValues_.end() && sameValue(it->second, raw);
                lastValues_[&e] = raw;
            }
            l.pageVars = l.text.contains(QStringLiteral("{page"));
            l.needsPageCount = l.text.contains(QStringLiteral("{pages"));
            l.height = e.height;
            const bool textual = e.kind == ElementKind::Label || e.kind == ElementKind::Field || isMemo(e) ||
                                 e.kind == ElementKind::Variable || e.kind == ElementKind::SystemVar;
            if (textual) {
                l.lineHeight = s_.measurer.lineHeight(e.font);
                const bool whole = dataWhole && !l.repeated &&
                                   (e.kind == ElementKind::Field || e.kind == ElementKind::FieldMemo);
                if (isMemo(e) || e.wordWrap) {
                    l.lines = s_.measurer.wrap(l.text, e.font, e.width - 2 * kTextPad);
                    markWider(l);
                    const double needed = l.lines.size() * l.lineHeight;
                    if (isMemo(e) && e.stretch && needed > e.height) {
                        l.stretches = true;
                        l.height = needed;
                        l.growth = needed - e.height;
                    } else {
                        const int fit =
                            std::max(1, static_cast<int>(std::floor(e.height / l.lineHeight + kEps)));
                        if (l.lines.size() > fit) {
                            if (whole) {
                                keepWhole(l);
                            } else {
                                l.lines = l.lines.mid(0, fit);
                                l.cut = true;
                            }
                        }
                    }
                } else {
                    l.lines = QStringList{l.text};
                    if (!l.pageVars) fitLine(l);
                    if (l.cut && whole) keepWhole(l);
                }
            }
            out.push_back(std::move(l));
        }
    }

    QString systemText(const ElementDef& e) const {
        QString t = e.text;
        if (t.isEmpty()) {
            switch (e.systemVar) {
                case SystemVarKind::PageNumber:
                    t = QStringLiteral("{page}");
                    break;
                case SystemVarKind::PageNofM:
                    t = QStringLiteral("Página {page} de {pages}");
                    break;
                case SystemVarKind::PrintDate:
                    t = QStringLiteral("{date}");
                    break;
                case SystemVarKind::PrintTime:
                    t = QStringLiteral("{time}");
                    break;
                case SystemVarKind::PrintDateTime:
                    t = QStringLiteral("{date} {time}");
                    break;
            }
        }
        t.replace(QStringLiteral("{date}"), s_.date);
        t.replace(QStringLiteral("{time}"), s_.time);
        return t;
    }

    BandInstance layoutBand(BandDef& band) {
        std::vector<Laid> laid;
        collect(band.elements, laid, band.kind != BandKind::PageFooter);
        // Elements below a stretching memo move down with it.
        std::vector<std::size_t> order(laid.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return laid[a].e->y < laid[b].e->y; });
        double extra = 0;
        bool anyStretch = false;
        for (std::size_t oi = 0; oi < order.size(); ++oi) {
            Laid& l = laid[order[oi]];
            for (std::size_t pj = 0; pj < oi; ++pj) {
                const Laid& s = laid[order[pj]];
                if (s.stretches && s.e->y + s.e->height <= l.e->y + kEps)
                    l.shift = std::max(l.shift, s.shift + s.growth);
            }
            extra = std::max(extra, l.shift + l.growth);
            anyStretch = anyStretch || l.stretches;
        }
        BandInstance inst;
        inst.height = band.height + (anyStretch ? extra : 0);
        PageModel& model = s_.model;
        for (const Laid& l : laid) {
            const ElementDef& e = *l.e;
            const double y = e.y + l.shift;
            BandItem bi;
            PageItem& it = bi.item;
            it.name = e.name;
            it.color = e.color.rgba();
            switch (e.kind) {
                case ElementKind::Line:
                    it.kind = PageItem::Kind::Line;
                    it.penWidth = e.penWidth;
                    it.rect = e.lineOrientation == LineOrientation::Horizontal ? QRectF(e.x, y, e.width, 0)
                                                                               : QRectF(e.x, y, 0, e.height);
                    break;
                case ElementKind::Rect:
                case ElementKind::Region:
                    it.kind = PageItem::Kind::Rect;
                    it.penWidth = e.penWidth;
                    it.filled = e.backColor.isValid();
                    it.fill = e.backColor.rgba();
                    if (e.fillBand) {
                        it.rect = QRectF(-xOffset_, 0,
                                         s_.model.pageWidth - def_.page.marginLeft - def_.page.marginRight,
                                         inst.height);
                        bi.splitRect = true;
                    } else {
                        it.rect = QRectF(e.x, y, e.width, l.height);
                    }
                    break;
                case ElementKind::Image:
                case ElementKind::FieldImage: {
                    const QByteArray bytes =
                        e.kind == ElementKind::Image ? e.imageData : value(e.pipeline, e.field).toByteArray();
                    it.kind = PageItem::Kind::Image;
                    it.image = model.imageIndex(bytes);
                    if (it.image < 0) continue;
                    it.rect = QRectF(e.x, y, e.width, e.height);
                    break;
                }
                default: {
                    if (e.backColor.isValid()) {
                        BandItem back;
                        back.item.kind = PageItem::Kind::Rect;
                        back.item.filled = true;
                        back.item.fill = e.backColor.rgba();
                        back.item.penWidth = 0;
                        back.item.rect = QRectF(e.x, y, e.width, l.height);
                        back.splitRect = l.stretches;
                        inst.items.push_back(back);
                    }
                    it.kind = PageItem::Kind::Text;
                    it.font = model.fontIndex(e.font);
                    it.align = e.align;
                    it.lineHeight = l.lineHeight;
                    it.text = l.lines.join(u'\n');
                    it.number = l.number;
                    if (l.number.isValid()) it.numberFormat = e.displayFormat;
                    it.needsPageCount = l.needsPageCount;
                    it.caption = e.kind == ElementKind::Label || e.kind == ElementKind::Memo;
                    it.cut = l.cut;
                    it.wider = l.wider;
                    it.rect = QRectF(e.x, y, e.width, l.stretches ? l.height : e.height);
                    bi.splitLines = l.stretches;
                    bi.repeated = l.repeated;
                    bi.pageVars = l.pageVars;
                    break;
                }
            }
            inst.items.push_back(std::move(bi));
        }
        return inst;
    }

    Shared& s_;
    ReportDef def_;  // this generation's copy: handlers change it
    Run* parent_ = nullptr;
    const ElementDef* link_ = nullptr;
    Pipeline* pipe_ = nullptr;
    Mode mode_ = Mode::Main;
    bool fieldsChecked_ = false;
    double xOffset_ = 0;
    QHash<QString, ElementDef*> elements_;
    QHash<QString, BandDef*> bands_;
    QHash<QString, int> groupIndex_;
    QHash<QString, int> varIndex_;
    std::vector<Var> vars_;
    std::vector<QVariant> groupValues_;
    std::vector<int> groupInstance_;
    std::map<const ElementDef*, QVariant> lastValues_;
    QSet<QString> keptFields_;
    QHash<QString, QVariant> kept_;
    bool useKept_ = false;
    std::vector<ElementDef*> pendingSubs_;
    BandDef* currentBand_ = nullptr;
    std::map<const ElementDef*, std::unique_ptr<Run>> children_;
};

}  // namespace

void checkFields(const ReportDef& def, const PipelineSet& pipelines) {
    checkReportFields(def, pipelines, true);
}

ReportGenerator::ReportGenerator(const ReportDef& def, const PipelineSet& pipelines,
                                 const HandlerRegistry& handlers, const TextMeasurer& measurer)
    : def_(def), pipelines_(pipelines), handlers_(handlers), measurer_(measurer) {}

PageModel ReportGenerator::generate(const GenerateOptions& options) {
    PageModel model;
    model.paper = def_.page.paper;
    model.orientation = def_.page.orientation;
    model.pageWidth = def_.page.pageWidth();
    model.pageHeight = def_.page.pageHeight();
    model.title = def_.title.isEmpty() ? def_.name : def_.title;
    model.author = def_.author;
    Paginator paginator(model, def_.page);
    const QDateTime when = options.printTime.isValid() ? options.printTime : QDateTime::currentDateTime();
    Shared shared{pipelines_,
                  handlers_,
                  measurer_,
                  model,
                  paginator,
                  when.date().toString(QStringLiteral("dd/MM/yyyy")),
                  when.time().toString(QStringLiteral("HH:mm:ss"))};
    Run run(shared, def_, nullptr);
    if (options.previewCreated) run.firePreviewCreated();
    run.execute(Run::Mode::Main, 0);
    paginator.finish();
    if (model.pageCount() == 0) model.pages().emplace_back();
    model.resolvePageCount();
    return model;
}

}  // namespace report
