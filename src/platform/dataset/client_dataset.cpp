/*
 * Keeps a table of rows in memory and serves it through a cursor. rows_ owns the live rows in
 * natural order; view_ holds plain pointers to those that pass the filter, in index order, and
 * pos_ counts within view_. An edit works on editBuffer_ and reaches its row in post(), which
 * checks it, logs the change and places the row again. Row status, original values and deleted_
 * form the change log, read by pendingChanges() and settled by finishApply(). Loaders call
 * beginBulkLoad(), addLoadedRow() and endBulkLoad() in that order. Code that changes rows or view
 * calls changed(), on which the lookup indexes depend.
 */
#include "client_dataset.h"

#include "data_packet.h"
#include "filter_expression.h"
#include "sql_provider.h"
#include "work_pulse.h"

#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>

namespace ds {

namespace {

// A text that Windows-1252 cannot hold is refused as the database layer refuses it in a save.
[[noreturn]] void refuseOutsideWin1252(const QString& text, const QString& datasetName) {
    throw DatasetError(DatasetError::Kind::Other,
                       db::outsideWin1252Message(text, QStringLiteral("o banco de dados"),
                                                 QStringLiteral("e grave de novo.")),
                       datasetName);
}

// Points the field accessors at one row for the duration of a callback.
struct OverrideGuard {
    // References to the dataset's own pointers, so the destructor can put the saved values back
    // even when the callback throws.
    std::vector<QVariant>*& slot;
    std::vector<QVariant>* saved;
    ClientDataset::Row*& rowSlot;
    ClientDataset::Row* savedRow;
    OverrideGuard(std::vector<QVariant>*& s, std::vector<QVariant>* v, ClientDataset::Row*& rs,
                  ClientDataset::Row* r)
        : slot(s), saved(s), rowSlot(rs), savedRow(rs) {
        // The initialisers have already kept the old pointers, so guards may nest: an inner one
        // gives the outer one's row back when it ends.
        slot = v;
        rowSlot = r;
    }
    ~OverrideGuard() {
        slot = saved;
        rowSlot = savedRow;
    }
};

}  // namespace

ClientDataset::ClientDataset(const QString& name) : name_(name) {}

ClientDataset::~ClientDataset() {
    // One at a time: an observer told may take another with it.
    while (!observers_.empty()) {
        DatasetObserver* o = observers_.front();
        // The pair is unlinked on both sides before the call, so an observer that deletes itself
        // in datasetDestroyed() no longer has this dataset in its list.
        observers_.erase(observers_.begin());
        std::erase(o->observed_, this);
        o->datasetDestroyed(*this);
    }
}

DatasetObserver::~DatasetObserver() {
    // The list is emptied before the loop because removeObserver() erases from observed_, which
    // would otherwise change under the iteration.
    for (ClientDataset* d : std::exchange(observed_, {})) d->removeObserver(this);
}

// ---------------------------------------------------------------------------------------------
// structure

QString ClientDataset::named(const QString& msg) const {
    return name_.isEmpty() ? msg : name_ + QStringLiteral(": ") + msg;
}

// The error carries the dataset's name in any case; prefix decides only whether the message text
// starts with it too.
void ClientDataset::raise(DatasetError::Kind kind, const QString& msg, bool prefix) const {
    throw DatasetError(kind, prefix ? named(msg) : msg, name_);
}

void ClientDataset::requireActive() const {
    if (state_ == DatasetState::Inactive)
        raise(DatasetError::Kind::ClosedDataset,
              QStringLiteral("Cannot perform this operation on a closed dataset"), false);
}

// Fields can change only while the dataset is closed, since rows store their values by field
// position. The duplicate test ignores case, as fieldIndex() does.
void ClientDataset::addField(const FieldDef& def) {
    if (active())
        raise(DatasetError::Kind::Other, QStringLiteral("Cannot perform this operation on an open dataset"));
    if (fieldIndex(def.name) >= 0)
        raise(DatasetError::Kind::Other,
              QStringLiteral("Duplicate field name '") + def.name + QLatin1Char('\''));
    defs_.push_back(def);
    resetStructure();
}

void ClientDataset::clearFields() {
    if (active())
        raise(DatasetError::Kind::Other, QStringLiteral("Cannot perform this operation on an open dataset"));
    defs_.clear();
    resetStructure();
}

// Rebuilds what is derived from defs_: the Field objects, the name map, hasCalc_ and the compiled
// filter. The old Field objects are destroyed here, so a pointer or reference taken from
// findField(), field() or fieldByName() earlier must be fetched again.
void ClientDataset::resetStructure() {
    changed();
    lookupIndexes_.clear();  // their keys are field positions
    fields_.clear();
    fieldIndexByName_.clear();
    hasCalc_ = false;
    for (int i = 0; i < int(defs_.size()); ++i) {
        fields_.push_back(std::make_unique<Field>(*this, i));
        fieldIndexByName_.insert(defs_[i].name.toUpper(), i);
        if (defs_[i].kind == FieldKind::Calculated || defs_[i].kind == FieldKind::InternalCalc)
            hasCalc_ = true;
    }
    // The expression was compiled against the old definitions; passesFilter() parses the kept text
    // again when it next needs it.
    filterExpr_.reset();
}

int ClientDataset::fieldIndex(const QString& name) const {
    return fieldIndexByName_.value(name.toUpper(), -1);
}

Field* ClientDataset::findField(const QString& name) {
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : fields_[i].get();
}

Field& ClientDataset::field(int index) {
    if (index < 0 || index >= int(fields_.size()))
        raise(DatasetError::Kind::FieldNotFound, QStringLiteral("Field index out of range"));
    return *fields_[index];
}

Field& ClientDataset::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        raise(DatasetError::Kind::FieldNotFound,
              QStringLiteral("Field '") + name + QStringLiteral("' not found"));
    return *fields_[i];
}

// Gives positions in the order the names are written, which decides key order for indexes and
// lookups. Empty parts are passed over, so "A;;B" gives two positions, and an empty text gives an
// empty list; an unknown name throws.
std::vector<int> ClientDataset::fieldList(const QString& names) const {
    std::vector<int> out;
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (n.isEmpty()) continue;
        const int i = fieldIndex(n);
        if (i < 0)
            raise(DatasetError::Kind::FieldNotFound,
                  QStringLiteral("Field '") + n + QStringLiteral("' not found"));
        out.push_back(i);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// life

void ClientDataset::createDataSet() {
    changed();
    // Closing first tells the observers and lets go of the old rows while the old structure still
    // stands.
    if (active()) close();
    if (defs_.empty()) raise(DatasetError::Kind::Other, QStringLiteral("Field definitions empty"));
    resetStructure();
    rows_.clear();
    deleted_.clear();
    view_.clear();
    // Must come before first(), which refuses a closed dataset.
    state_ = DatasetState::Browse;
    rebuildView(false);
    first();
}

// A provider goes before a file name: with both set, the rows come from fetch() and the file is
// not read here. An open dataset is left as it is, so calling this twice does not refresh
// anything.
void ClientDataset::open() {
    if (active()) return;
    if (provider_) {
        provider_->fetch(*this);
        return;
    }
    if (!fileName_.isEmpty()) {
        loadFromFile(fileName_);
        return;
    }
    raise(DatasetError::Kind::NoProvider, QStringLiteral("Missing data provider or data packet"));
}

// Rows are read on another thread, so their memory belongs to that thread's arena. With the
// allocator's fast bins on, the millions of blocks a closed dataset lets go of wait there, unmerged,
// until the next large allocation in that arena merges them all at once, a long moment later in the
// middle of something else (a quarter of a second in a capital's trial balance). Without them each
// block is merged as it is freed, while the rows are let go a block at a time with the pulse beating.
void mergeBlocksAsFreed() {
#ifdef __GLIBC__
    // The setting holds for the whole process, not just for dataset rows; zero turns the fast bins
    // off. Under another C library this function does nothing.
    mallopt(M_MXFAST, 0);
#endif
}

namespace {
// Packets from this size on are written on another thread.
constexpr qsizetype kWriteAsideBytes = 1 << 20;

// Lets go of many rows a block at a time, beating the work pulse between blocks: freeing millions
// of values holds the thread a while.
void releaseRows(std::vector<std::unique_ptr<ClientDataset::Row>> rows) {
    // The beat comes after the last row of each full block, at indexes 4095, 8191 and so on: 10000
    // rows give two beats, and fewer than 4096 give none.
    constexpr std::size_t kBlock = 4096;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].reset();
        if (i % kBlock == kBlock - 1) WorkPulse::beat();
    }
}
}  // namespace

void ClientDataset::close() {
    changed();
    // The indexes hold bare Row pointers, so they go before the rows do.
    lookupIndexes_.clear();
    if (!active()) return;
    editRow_.reset();
    editBuffer_.clear();
    view_.clear();
    // The rows are moved aside here and freed at the very end. By the time the pulse beats in
    // releaseRows(), the dataset is already closed in all its fields and the observers have been
    // told.
    std::vector<std::unique_ptr<Row>> rows = std::move(rows_);
    rows_.clear();
    deleted_.clear();
    pos_ = -1;
    bof_ = eof_ = true;
    state_ = DatasetState::Inactive;
    notifyState();
    notifyReset();
    releaseRows(std::move(rows));
}

void ClientDataset::emptyDataSet() {
    changed();
    requireActive();
    lookupIndexes_.clear();
    // A pending edit is dropped, not posted, since its row is about to go.
    if (state_ != DatasetState::Browse) cancel();
    view_.clear();
    std::vector<std::unique_ptr<Row>> rows = std::move(rows_);
    rows_.clear();
    // The log of deletions goes with the rows, so emptying leaves nothing pending: it discards
    // data here and does not mark the rows for deletion at the source.
    deleted_.clear();
    pos_ = -1;
    bof_ = eof_ = true;
    notifyReset();
    releaseRows(std::move(rows));
}

qint64 ClientDataset::execute() {
    if (!provider_)
        raise(DatasetError::Kind::NoProvider, QStringLiteral("Missing data provider or data packet"));
    return provider_->execute(*this);
}

// Starts a load: the fields are rebuilt from defs_ and the dataset stays inactive until
// endBulkLoad(), so calls that need an open dataset throw in between. Observers hear nothing until
// the load ends.
void ClientDataset::beginBulkLoad() {
    changed();
    editRow_.reset();
    editBuffer_.clear();
    rows_.clear();
    deleted_.clear();
    view_.clear();
    pos_ = -1;
    state_ = DatasetState::Inactive;
    resetStructure();
}

ClientDataset::Row& ClientDataset::addLoadedRowRef(std::vector<QVariant>&& values) {
    changed();
    auto row = std::make_unique<Row>();
    row->values = std::move(values);
    // A short row is filled up with nulls and a long one cut, so that code elsewhere can index
    // values by any field position without a check.
    row->values.resize(defs_.size());
    row->id = nextRowId_++;
    rows_.push_back(std::move(row));
    // The reference outlives further loading, because rows_ holds pointers and its growth does not
    // move the rows themselves.
    return *rows_.back();
}

void ClientDataset::addLoadedRow(std::vector<QVariant>&& values) {
    addLoadedRowRef(std::move(values));
}

void ClientDataset::endBulkLoad() {
    changed();
    state_ = DatasetState::Browse;
    // Calculated values are stored in the rows before the view is built, because the filter and
    // the sort read them from there.
    if (hasCalc_ && onCalcFields)
        for (auto& r : rows_) calcRow(*r);
    notifyState();
    rebuildView(false);
    first();
}

// Nested datasets are made on first access, with the field's children as their structure and a
// name such as "PARENT.FIELD". The row owns them, so they die with it.
ClientDataset& ClientDataset::nestedOf(Row& row, int fieldIndex) {
    if (int(row.nested.size()) <= fieldIndex) row.nested.resize(defs_.size());
    auto& slot = row.nested[fieldIndex];
    if (!slot) {
        slot = std::make_unique<ClientDataset>(name_ + QLatin1Char('.') + defs_[fieldIndex].name);
        slot->fieldDefs() = defs_[fieldIndex].children;
        slot->createDataSet();
    }
    return *slot;
}

// Picks the row a nested field belongs to: the row a callback is working on, else the new row of
// an insert, which is not in the view yet, else the row under the cursor. Null when the field is
// not a dataset or there is no row.
ClientDataset* ClientDataset::nestedForCurrent(int fieldIndex) {
    requireActive();
    if (defs_[fieldIndex].type != FieldType::DataSet) return nullptr;
    Row* row = calcTarget_;
    if (!row) {
        if (state_ == DatasetState::Insert)
            row = editRow_.get();
        else if (pos_ >= 0 && pos_ < int(view_.size()))
            row = view_[pos_];
    }
    if (!row) return nullptr;
    return &nestedOf(*row, fieldIndex);
}

// ---------------------------------------------------------------------------------------------
// values

QVariant ClientDataset::rowValue(Row& row, int i) {
    const FieldDef& d = defs_[i];
    // A lookup field stores nothing: its value is fetched from the other dataset at each read. A
    // closed or absent lookup dataset, or a null in any key field, gives null.
    if (d.kind == FieldKind::Lookup) {
        if (!d.lookupDataset || !d.lookupDataset->active()) return {};
        const std::vector<int> keys = fieldList(d.keyFields);
        QVariantList vals;
        for (int k : keys) {
            QVariant v = row.values[k];
            if (!v.isValid()) return {};
            vals << v;
        }
        // A single key travels bare and several as a list, which is the form lookup() takes apart.
        return d.lookupDataset->lookup(d.lookupKeyFields, vals.size() == 1 ? vals[0] : QVariant(vals),
                                       d.lookupResultField);
    }
    return row.values[i];
}

QVariant ClientDataset::currentValue(int i) {
    requireActive();
    // The value comes from the first source that applies: the row a callback is working on, then
    // the edit buffer, then the row under the cursor. A lookup field goes through a temporary row,
    // so that it follows key values not yet posted.
    if (calcValues_) {
        Row tmp;
        if (defs_[i].kind == FieldKind::Lookup) {
            tmp.values = *calcValues_;
            return rowValue(tmp, i);
        }
        return (*calcValues_)[i];
    }
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
        if (defs_[i].kind == FieldKind::Lookup) {
            Row tmp;
            tmp.values = editBuffer_;
            return rowValue(tmp, i);
        }
        return editBuffer_[i];
    }
    if (pos_ < 0 || pos_ >= int(view_.size())) return {};
    return rowValue(*view_[pos_], i);
}

void ClientDataset::setCurrentValue(int i, const QVariant& v) {
    requireActive();
    const FieldDef& d = defs_[i];
    // Inside a callback only calculated fields may be written, and they go straight into the
    // values the guard points at. Data fields are refused there even while the dataset is being
    // edited.
    if (calcValues_) {
        if (d.kind != FieldKind::Calculated && d.kind != FieldKind::InternalCalc)
            raise(DatasetError::Kind::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
        (*calcValues_)[i] = convert::toFieldValue(d, v, name_);
        return;
    }
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        raise(DatasetError::Kind::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
    if (d.readOnly || d.kind == FieldKind::Lookup || d.type == FieldType::DataSet)
        raise(DatasetError::Kind::ReadOnlyField,
              QStringLiteral("Field '") + d.name + QStringLiteral("' cannot be modified"));
    // A table's column never gets a cut text: one longer than the column is refused. Fields
    // with no column behind them (scratch tables, logs) keep being cut to their size, unless the
    // dataset is a settings file, whose texts keep the database's rules.
    const bool column = d.kind == FieldKind::Data && !d.origin.isEmpty();
    const bool strict = strictTexts_ && isTextType(d.type);
    const auto longText = column || strict ? convert::LongText::Refuse : convert::LongText::Cut;
    QVariant nv = takingColumnPrecision(i, [&] { return convert::toFieldValue(d, v, name_, longText); });
    // Tested before the buffer is touched, so a refused text leaves the field's earlier value in
    // place.
    if (strict && nv.isValid() && !db::isWin1252(nv.toString())) refuseOutsideWin1252(nv.toString(), name_);
    // An empty text is stored as null, as the packets keep it.
    if (isTextType(d.type) && nv.isValid() && nv.toString().isEmpty()) nv = QVariant();
    editBuffer_[i] = nv;
    if (hasCalc_ && onCalcFields) {
        // In an edit, as opposed to an insert, editRow_ is null; nestedForCurrent() then falls
        // back to the row under the cursor, which is the one being edited.
        OverrideGuard g(calcValues_, &editBuffer_, calcTarget_, editRow_.get());
        // Cleared first so that a field the callback does not set ends up null and does not keep a
        // result of the old inputs. InternalCalc fields keep their values.
        for (size_t k = 0; k < defs_.size(); ++k)
            if (defs_[k].kind == FieldKind::Calculated) editBuffer_[k] = QVariant();
        onCalcFields(*this);
    }
    notifyRow(recNo());
}

// After an out-of-range refusal, asks the provider again for the column's precision, and returns
// true only when the definition has been widened. A field of precision 15 whose column now
// declares 18 becomes 18; a declared 15 or less changes nothing and gives false.
bool ClientDataset::widenToColumn(int i, const DatasetError& refusal) {
    FieldDef& d = defs_[i];
    if (refusal.kind() != DatasetError::Kind::OutOfRange || !provider_ || d.type != FieldType::Bcd ||
        d.kind != FieldKind::Data || d.origin.isEmpty() || d.precision <= 0)
        return false;
    const int declared = provider_->declaredPrecisionAgain(d.origin);
    if (declared <= d.precision) return false;
    d.precision = declared;
    return true;
}

// Recalculates a stored row in place. Status and original values are left alone, so a
// recalculation does not count as a change to be sent.
void ClientDataset::calcRow(Row& row) {
    if (!hasCalc_ || !onCalcFields) return;
    OverrideGuard g(calcValues_, &row.values, calcTarget_, &row);
    for (size_t k = 0; k < defs_.size(); ++k)
        if (defs_[k].kind == FieldKind::Calculated) row.values[k] = QVariant();
    onCalcFields(*this);
}

// Reads by record number, counted from 1, without moving the cursor. The row being edited shows
// its buffer, so a grid displays what is being typed; a number out of range gives null and not an
// error.
QVariant ClientDataset::valueAt(int recNo, int fieldIndex) {
    if (!active() || recNo < 1 || recNo > int(view_.size())) return {};
    if ((state_ == DatasetState::Edit) && recNo - 1 == pos_) return currentValue(fieldIndex);
    return rowValue(*view_[recNo - 1], fieldIndex);
}

// ---------------------------------------------------------------------------------------------
// cursor

void ClientDataset::setPos(int p) {
    pos_ = p;
    notifyCursor();
}

// Like the other cursor moves, this posts a pending edit first; when post() throws, the cursor is
// not moved. On an empty view pos_ is -1 and both end flags are set.
void ClientDataset::first() {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    setPos(view_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = view_.empty();
}

void ClientDataset::last() {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    setPos(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
}

void ClientDataset::next() {
    requireActive();
    // The step is counted from where post() leaves the cursor, because the posted row may have
    // landed elsewhere in the order.
    if (state_ != DatasetState::Browse) post();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    if (pos_ < int(view_.size()) - 1) {
        setPos(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        // At the last row the position stays and only the flag changes. With three rows, two calls
        // from the first reach the third and one more call raises eof_, which ends a reading loop.
        eof_ = true;
        bof_ = false;
    }
}

void ClientDataset::prior() {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    if (pos_ > 0) {
        setPos(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
        eof_ = false;
    }
}

// Returns the steps that reached a row, negative when going back. From row 2 of 4, moveBy(5)
// passes rows 3 and 4, runs into the end and returns 2.
int ClientDataset::moveBy(int distance) {
    int moved = 0;
    while (distance > 0 && !eof()) {
        next();
        if (!eof()) ++moved;
        --distance;
    }
    while (distance < 0 && !bof()) {
        prior();
        if (!bof()) --moved;
        ++distance;
    }
    return moved;
}

// Counts from 1, with 0 for a closed dataset or no current row. During an insert it is still the
// number of the row the insert was started on.
int ClientDataset::recNo() const {
    if (state_ == DatasetState::Inactive || pos_ < 0) return 0;
    return pos_ + 1;
}

void ClientDataset::setRecNo(int n) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    if (view_.empty()) return;
    // A number outside the view goes to the nearest end: with five rows, 0 means row 1 and 9 means
    // row 5.
    n = std::clamp(n, 1, int(view_.size()));
    setPos(n - 1);
    bof_ = eof_ = false;
}

int ClientDataset::recordCount() const {
    requireActive();
    return int(view_.size());
}

// ---------------------------------------------------------------------------------------------
// editing

void ClientDataset::edit() {
    requireActive();
    if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
    if (view_.empty()) {
        insert();
        return;
    }
    // The edit works on a copy, and the row in the view stays as it was until post(); cancel()
    // therefore has only to drop the copy.
    editBuffer_ = view_[pos_]->values;
    state_ = DatasetState::Edit;
    notifyState();
}

void ClientDataset::insert() {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    // The new row stays outside rows_ and view_ until post(), so recordCount() and filters do not
    // see it yet.
    editRow_ = std::make_unique<Row>();
    editRow_->values.resize(defs_.size());
    editRow_->id = nextRowId_++;
    editBuffer_ = editRow_->values;
    insertAppend_ = false;
    insertPos_ = pos_ < 0 ? 0 : pos_;
    // Set before onNewRecord, because setCurrentValue() refuses to write default values outside
    // Edit and Insert. The calculated fields follow last, so they see those defaults.
    state_ = DatasetState::Insert;
    notifyState();
    if (onNewRecord) onNewRecord(*this);
    if (hasCalc_ && onCalcFields) {
        OverrideGuard g(calcValues_, &editBuffer_, calcTarget_, editRow_.get());
        onCalcFields(*this);
    }
}

// Shares the whole start with insert() and then changes only the place, which is not read until
// post().
void ClientDataset::append() {
    insert();
    insertAppend_ = true;
    insertPos_ = int(view_.size());
}

// Stops at the first data field without a value. An empty text fails as well, since
// setCurrentValue() has already turned it into null.
void ClientDataset::checkRequired(const std::vector<QVariant>& values) {
    for (size_t i = 0; i < defs_.size(); ++i) {
        const FieldDef& d = defs_[i];
        if (d.kind != FieldKind::Data || d.type == FieldType::DataSet) continue;
        if (values[i].isValid()) continue;
        if (!d.required && !d.requiredByPacket) continue;
        // A field that is required both ways reports FieldRequired, so callers can tell the
        // definition's own rule from the packet's.
        DatasetError e = d.required ? DatasetError(DatasetError::Kind::FieldRequired,
                                                   QStringLiteral("Field '") + d.name +
                                                       QStringLiteral("' must have a value"),
                                                   name_)
                                    : DatasetError(DatasetError::Kind::FieldValueRequired,
                                                   QStringLiteral("Field value required. Field: ") + d.name, name_);
        e.setFieldProblem(d.name, QString(), QString());
        throw e;
    }
}

void ClientDataset::checkUnique(Row& candidate, Row* self) {
    for (const IndexDef& ix : indexDefs_) {
        if (!ix.unique) continue;
        const std::vector<int> f = fieldList(ix.fields);
        // Goes through rows_ and not the view, so a key held by a row the filter hides is still a
        // violation. The row being edited is passed as self and skipped, or it would collide with
        // its own stored values.
        for (auto& r : rows_) {
            if (r.get() == self) continue;
            bool same = true;
            for (int k : f)
                if (compareValues(r->values[k], candidate.values[k], ix.caseInsensitive) != 0) {
                    same = false;
                    break;
                }
            if (same) raise(DatasetError::Kind::KeyViolation, QStringLiteral("Key violation"), false);
        }
    }
}

int ClientDataset::positionInView(const Row* row) const {
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == row) return int(i);
    return -1;
}

// Puts a row into the view and returns where it landed. With an index the place follows from the
// row's values, after any equal ones: 2 added to 1, 2, 2, 3 goes to position 3. Without an index
// the hint is used, held within the view. The row must not be in the view already, and its values
// must be final.
int ClientDataset::placeInView(Row* row, int hint) {
    changed();
    const auto keys = sortKeys();
    if (!keys.empty()) {
        auto it = std::upper_bound(view_.begin(), view_.end(), row,
                                   [this](Row* a, Row* b) { return compareRows(*a, *b) < 0; });
        const int at = int(it - view_.begin());
        view_.insert(it, row);
        return at;
    }
    hint = std::clamp(hint, 0, int(view_.size()));
    view_.insert(view_.begin() + hint, row);
    return hint;
}

void ClientDataset::post() {
    changed();
    requireActive();
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
        raise(DatasetError::Kind::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
    // Everything that can refuse the record runs before anything is stored. On failure the dataset
    // stays in Edit or Insert with its buffer whole, so the user can correct it and post again.
    // beforePost comes first because the values it fills in must pass the checks too.
    try {
        if (beforePost) beforePost(*this);
        checkRequired(editBuffer_);
        Row probe;
        probe.values = editBuffer_;
        checkUnique(probe, state_ == DatasetState::Edit ? view_[pos_] : nullptr);
    } catch (const DatasetError& e) {
        if (onPostError) onPostError(*this, e);
        throw;
    }

    Row* row = nullptr;
    int placed = -1;  // the row's position in the view, when it passes the filter
    if (state_ == DatasetState::Edit) {
        row = view_[pos_];
        // An edit that changed nothing leaves no trace in the log, so nothing is sent for it.
        if (row->values != editBuffer_) {
            // Original values and sequence number are taken at the first change only. A row edited
            // twice still keeps the values from before the first edit, and an inserted row stays
            // Inserted however often it is edited.
            if (logChanges_ && row->status == Row::Unmodified) {
                row->original = std::make_unique<std::vector<QVariant>>(row->values);
                row->status = Row::Modified;
                row->seq = nextSeq_++;
            }
            row->values = std::move(editBuffer_);
        }
        // The row is taken out and placed anew, because its new values may change its place in the
        // order or make it fail the filter.
        view_.erase(view_.begin() + pos_);
        state_ = DatasetState::Browse;
        calcRow(*row);
        if (!filtered_ || passesFilter(*row)) placed = placeInView(row, pos_);
    } else {
        editRow_->values = std::move(editBuffer_);
        std::unique_ptr<Row> owned = std::move(editRow_);
        row = owned.get();
        if (logChanges_) {
            row->status = Row::Inserted;
            row->seq = nextSeq_++;
        }
        // Natural position: before the row the insert was started on, or at the end.
        int natural = int(rows_.size());
        // With a filter or index on, a place in the view says nothing about the place in rows_, so
        // the row is searched by pointer. If view row 2 is rows_[5], the new row goes in at 5 and
        // pushes that one to 6.
        if (!insertAppend_ && insertPos_ >= 0 && insertPos_ < int(view_.size())) {
            const Row* at = view_[insertPos_];
            for (size_t i = 0; i < rows_.size(); ++i)
                if (rows_[i].get() == at) {
                    natural = int(i);
                    break;
                }
        }
        rows_.insert(rows_.begin() + natural, std::move(owned));
        state_ = DatasetState::Browse;
        calcRow(*row);
        if (!filtered_ || passesFilter(*row)) placed = placeInView(row, insertPos_);
    }
    editBuffer_.clear();
    // A row that fails the filter has left the view. The cursor then keeps its number, cut back to
    // the last row, which gives -1 when the view is empty.
    if (placed >= 0)
        pos_ = placed;
    else
        pos_ = std::min(pos_, int(view_.size()) - 1);
    bof_ = eof_ = false;
    if (view_.empty()) bof_ = eof_ = true;
    // Told now that rows, view, cursor and flags agree, as an observer may read the dataset during
    // the call. afterPost runs last, in Browse state, so it may start another edit.
    notifyState();
    notifyReset();
    notifyCursor();
    if (afterPost) afterPost(*this);
}

// Does nothing outside an edit, so cancelUpdates() and appendRecord() can call it without asking
// for the state first.
void ClientDataset::cancel() {
    if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
    editRow_.reset();
    editBuffer_.clear();
    state_ = DatasetState::Browse;
    pos_ = std::min(pos_, int(view_.size()) - 1);
    notifyState();
    notifyReset();
}

void ClientDataset::deleteRecord() {
    changed();
    requireActive();
    if (state_ == DatasetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DatasetState::Edit) cancel();
    if (view_.empty())
        raise(DatasetError::Kind::EmptyDataset,
              QStringLiteral("Cannot perform this operation on an empty dataset"));
    Row* row = view_[pos_];
    view_.erase(view_.begin() + pos_);
    int natural = 0;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == row) {
            natural = int(i);
            break;
        }
    std::unique_ptr<Row> owned = std::move(rows_[natural]);
    rows_.erase(rows_.begin() + natural);
    // A row inserted since the last merge is unknown to the source, so deleting it cancels the
    // insert and leaves nothing in the log.
    if (logChanges_ && owned->status != Row::Inserted) {
        // A modified row hands its sequence number on to the deletion, which thus takes the place
        // of the earlier change in the order of sending.
        const quint64 seq = owned->status == Row::Modified ? owned->seq : nextSeq_++;
        // The place in rows_ is kept as a hint for cancelUpdates() and undoRow(), which may have
        // to put the row back.
        deleted_.push_back({std::move(owned), seq, natural});
    }
    // The cursor ends on the row that followed the deleted one, or on the new last row: deleting
    // row 3 of 3 leaves it on row 2.
    pos_ = std::min(pos_, int(view_.size()) - 1);
    bof_ = eof_ = view_.empty();
    notifyReset();
    notifyCursor();
}

// Values are matched to fields by position. A field that is not a data field still uses up its
// value, which is ignored; surplus values are ignored and missing ones leave what the insert
// started with.
void ClientDataset::appendRecord(const QVariantList& values) {
    append();
    try {
        for (int i = 0; i < values.size() && i < int(defs_.size()); ++i)
            if (defs_[i].kind == FieldKind::Data) setCurrentValue(i, values[i]);
        post();
    } catch (...) {
        // A refused post() leaves the dataset in Insert, so the half-made row is dropped before
        // the error goes on.
        cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// change log

int ClientDataset::changeCount() const {
    // Counts changed rows, not edits: a row edited three times counts once, and an edit not yet
    // posted does not count.
    int n = int(deleted_.size());
    for (const auto& r : rows_)
        if (r->status != Row::Unmodified) ++n;
    return n;
}

// Takes the present values as the new starting point and forgets the log, so these changes can no
// longer be cancelled or sent.
void ClientDataset::mergeChangeLog() {
    changed();
    for (auto& r : rows_) {
        r->status = Row::Unmodified;
        r->original.reset();
    }
    deleted_.clear();
}

void ClientDataset::cancelUpdates() {
    changed();
    requireActive();
    cancel();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const std::unique_ptr<Row>& r) { return r->status == Row::Inserted; }),
                rows_.end());
    for (auto& r : rows_) {
        if (r->status == Row::Modified && r->original) r->values = *r->original;
        r->status = Row::Unmodified;
        r->original.reset();
    }
    // Lower positions go back first, so that a higher one finds the rows before it in place. Of a
    // b c d e, with d deleted at 3 and then b at 1, a c e first gets b at 1 and then d at 3.
    std::sort(deleted_.begin(), deleted_.end(),
              [](const Deleted& a, const Deleted& b) { return a.hint < b.hint; });
    for (auto& d : deleted_) {
        if (d.row->original) d.row->values = *d.row->original;
        d.row->status = Row::Unmodified;
        d.row->original.reset();
        const int at = std::clamp(d.hint, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, std::move(d.row));
    }
    deleted_.clear();
    if (hasCalc_ && onCalcFields)
        for (auto& r : rows_) calcRow(*r);
    // view_ may still hold pointers to the rows erased above; rebuildView() clears it without
    // reading through them.
    rebuildView(false);
    first();
}

std::optional<UpdateKind> ClientDataset::updateStatus() const {
    if (!active() || pos_ < 0 || pos_ >= int(view_.size())) return std::nullopt;
    switch (view_[pos_]->status) {
        case Row::Inserted:
            return UpdateKind::Insert;
        case Row::Modified:
            return UpdateKind::Modify;
        default:
            return std::nullopt;
    }
}

// The value before the logged change: null for an inserted row, the present value for a row
// without stored originals.
QVariant ClientDataset::oldValue(int i) const {
    if (!active() || pos_ < 0 || pos_ >= int(view_.size())) return {};
    const Row* r = view_[pos_];
    if (r->status == Row::Inserted) return {};
    return r->original ? (*r->original)[i] : r->values[i];
}

// Lists the log in the order in which the rows first changed. Values are copied, but each entry's
// row is a bare pointer, good only while that row stays in rows_ or deleted_.
std::vector<ClientDataset::Change> ClientDataset::pendingChanges() {
    std::vector<Change> out;
    for (auto& r : rows_) {
        if (r->status == Row::Inserted)
            out.push_back({UpdateKind::Insert, r.get(), {}, r->values, r->seq});
        else if (r->status == Row::Modified)
            out.push_back({UpdateKind::Modify, r.get(), *r->original, r->values, r->seq});
    }
    // A deletion carries the values from before any logged edit, so a row that was edited and then
    // deleted is still described as it was at the start.
    for (auto& d : deleted_)
        out.push_back(
            {UpdateKind::Delete, d.row.get(), d.row->original ? *d.row->original : d.row->values, {}, d.seq});
    std::sort(out.begin(), out.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });
    return out;
}

// Takes back one row's logged change. view_ is not updated and may be left with a pointer to an
// erased row, so the caller has to rebuild it afterwards, as finishApply() does.
void ClientDataset::undoRow(Row* row) {
    changed();
    for (auto it = deleted_.begin(); it != deleted_.end(); ++it) {
        if (it->row.get() == row) {
            if (row->original) row->values = *row->original;
            row->status = Row::Unmodified;
            row->original.reset();
            const int at = std::clamp(it->hint, 0, int(rows_.size()));
            rows_.insert(rows_.begin() + at, std::move(it->row));
            deleted_.erase(it);
            // The iterator is no longer valid after the erase, so the loop must not go on.
            return;
        }
    }
    for (auto it = rows_.begin(); it != rows_.end(); ++it) {
        if (it->get() != row) continue;
        if (row->status == Row::Inserted) {
            rows_.erase(it);
        } else {
            if (row->original) row->values = *row->original;
            row->status = Row::Unmodified;
            row->original.reset();
        }
        return;
    }
}

void ClientDataset::finishApply(const std::vector<Change>& changes, const std::vector<bool>& applied,
                                const std::vector<std::optional<ReconcileInfo>>& failures,
                                bool mergeApplied) {
    // The three vectors run in parallel: entry i of applied and failures speaks of changes[i].
    // Applied changes are merged first, then the failures are put to onReconcileError one by one.
    changed();
    // Settles one change: a deleted row is freed for good, while another row's present values
    // become its new original state.
    auto merge = [this](const Change& c) {
        if (c.kind == UpdateKind::Delete) {
            deleted_.erase(std::remove_if(deleted_.begin(), deleted_.end(),
                                          [&](const Deleted& d) { return d.row.get() == c.row; }),
                           deleted_.end());
        } else {
            c.row->status = Row::Unmodified;
            c.row->original.reset();
        }
    };
    if (mergeApplied)
        for (size_t i = 0; i < changes.size(); ++i)
            if (applied[i]) merge(changes[i]);

    bool aborted = false;
    for (size_t i = 0; i < changes.size() && !aborted; ++i) {
        if (!failures[i]) continue;
        // Without a handler every failure counts as Skip, so its change simply stays in the log.
        ReconcileAction action = ReconcileAction::Skip;
        if (onReconcileError) {
            const Change& c = changes[i];
            if (c.kind != UpdateKind::Delete) {
                // The cursor is put on the failed row so that the handler's field reads concern
                // it. A row hidden by the filter has no position, and the cursor then stays where
                // it was.
                const int p = positionInView(c.row);
                if (p >= 0) pos_ = p;
            }
            // The callback sees the row's values (old values for a deleted row) and may edit it.
            if (c.kind == UpdateKind::Delete) {
                OverrideGuard g(calcValues_, &c.row->values, calcTarget_, c.row);
                action = onReconcileError(*this, *failures[i]);
            } else {
                action = onReconcileError(*this, *failures[i]);
                // What the handler typed is posted before its answer is carried out, so Merge
                // takes the corrected values and Cancel drops them.
                if (state_ == DatasetState::Edit) post();
            }
        }
        switch (action) {
            case ReconcileAction::Merge:
                merge(changes[i]);
                break;
            case ReconcileAction::Cancel:
                undoRow(changes[i].row);
                break;
            case ReconcileAction::Abort:
                // Ends the questions: the failures not yet shown stay in the log.
                aborted = true;
                break;
            case ReconcileAction::Skip:
            // The change stays logged, with whatever the handler posted, and pendingChanges() will
            // give it again.
            case ReconcileAction::Correct:
                break;
        }
    }
    // Undone changes have altered rows_ behind the view, so the view is made again, with the
    // cursor kept on its row if that is still there.
    rebuildView(true);
}

int ClientDataset::applyUpdates(int maxErrors) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    if (!provider_)
        raise(DatasetError::Kind::NoProvider, QStringLiteral("Missing data provider or data packet"));
    return provider_->applyUpdates(*this, maxErrors);
}

// ---------------------------------------------------------------------------------------------
// filters, order, view

void ClientDataset::setFilter(const QString& expression) {
    if (filtered_ && active()) {
        // Parsed before anything is stored: a faulty expression throws here and the present filter
        // stays in force.
        auto compiled = FilterExpression::parse(expression, defs_, name_);
        filterText_ = expression;
        filterExpr_ = std::move(compiled);
        rebuildView(false);
        first();
        return;
    }
    // With the filter off or the dataset closed the text is merely kept; its errors appear when
    // the filter is first used.
    filterText_ = expression;
    filterExpr_.reset();
}

void ClientDataset::setFiltered(bool on) {
    // Parsed while filtered_ still has its old value, so a faulty text throws without switching
    // the filter on.
    if (on && active() && !filterExpr_) filterExpr_ = FilterExpression::parse(filterText_, defs_, name_);
    // Switching on a filter that is already on goes through when the dataset is open: the view is
    // built again and onFilterRecord is asked afresh.
    if (on == filtered_ && (!on || !active())) return;
    filtered_ = on;
    if (active()) {
        if (state_ != DatasetState::Browse) post();
        rebuildView(false);
        first();
    }
}

void ClientDataset::setFilterCaseInsensitive(bool on) {
    filterCaseInsensitive_ = on;
    if (filtered_ && active()) {
        rebuildView(false);
        first();
    }
}

// A row must pass both the expression and onFilterRecord; the callback is not asked about rows the
// expression has ruled out. Lookup fields work in the expression because values are read through
// rowValue().
bool ClientDataset::passesFilter(Row& row) {
    if (!filtered_) return true;
    if (!filterExpr_) filterExpr_ = FilterExpression::parse(filterText_, defs_, name_);
    if (!filterExpr_->empty() &&
        !filterExpr_->matches([&](int i) { return rowValue(row, i); }, filterCaseInsensitive_))
        return false;
    if (onFilterRecord) {
        // The row under test is usually not the current one, so the guard lets the callback read
        // its fields without moving the cursor.
        OverrideGuard g(calcValues_, &row.values, calcTarget_, &row);
        if (!onFilterRecord(*this)) return false;
    }
    return true;
}

// Gives the order in force, or nothing for natural order. A field runs downwards when the whole
// index does or when it is among descFields: fields "A;B" with descFields "B" sort A upwards and B
// downwards. An order by plain field names runs upwards and minds case.
std::vector<ClientDataset::SortKey> ClientDataset::sortKeys() const {
    std::vector<SortKey> keys;
    if (!indexName_.isEmpty()) {
        for (const IndexDef& ix : indexDefs_) {
            if (ix.name.compare(indexName_, Qt::CaseInsensitive) != 0) continue;
            const std::vector<int> desc = fieldList(ix.descFields);
            for (int f : fieldList(ix.fields))
                keys.push_back({f, ix.descending || std::find(desc.begin(), desc.end(), f) != desc.end(),
                                ix.caseInsensitive});
            break;
        }
    } else if (!indexFieldNames_.isEmpty()) {
        for (int f : fieldList(indexFieldNames_)) keys.push_back({f, false, false});
    }
    return keys;
}

int ClientDataset::compareRows(Row& a, Row& b) {
    for (const SortKey& k : sortKeys()) {
        int c = compareValues(rowValue(a, k.field), rowValue(b, k.field), k.ci);
        if (k.desc) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

// Both sorts are stable, so rows with equal keys keep their order from rows_, in which
// rebuildView() has just filled the view.
void ClientDataset::sortView() {
    changed();
    const auto keys = sortKeys();
    if (keys.empty()) return;
    const bool plain = std::all_of(keys.begin(), keys.end(), [this](const SortKey& k) {
        return defs_[k.field].kind != FieldKind::Lookup;
    });
    // Without lookup fields the stored values are compared directly and the keys worked out once.
    // Otherwise compareRows() has to fetch the looked-up values, and it works the keys out again
    // at each comparison.
    if (plain) {
        std::stable_sort(view_.begin(), view_.end(), [&](Row* a, Row* b) {
            for (const SortKey& k : keys) {
                int c = compareValues(a->values[k.field], b->values[k.field], k.ci);
                if (k.desc) c = -c;
                if (c != 0) return c < 0;
            }
            return false;
        });
    } else {
        std::stable_sort(view_.begin(), view_.end(), [&](Row* a, Row* b) { return compareRows(*a, *b) < 0; });
    }
}

void ClientDataset::rebuildView(bool keepCurrent) {
    changed();
    // The current row is remembered by pointer before the view is cleared, because its number may
    // change with the new filter or order.
    Row* cur = keepCurrent && pos_ >= 0 && pos_ < int(view_.size()) ? view_[pos_] : nullptr;
    view_.clear();
    view_.reserve(rows_.size());
    for (auto& r : rows_)
        if (passesFilter(*r)) view_.push_back(r.get());
    sortView();
    int p = cur ? positionInView(cur) : -1;
    // Without a row to follow, the cursor keeps its number within the new view: position 7 in a
    // view of five rows becomes 4. Callers that pass false mostly go on to first().
    if (p < 0) p = view_.empty() ? -1 : std::clamp(pos_, 0, int(view_.size()) - 1);
    pos_ = p;
    bof_ = eof_ = view_.empty();
    notifyReset();
}

void ClientDataset::setIndexFieldNames(const QString& fields) {
    // The new order replaces a named index; the two ways of ordering exclude each other.
    fieldList(fields);  // raises for an unknown field
    indexFieldNames_ = fields;
    indexName_.clear();
    if (active()) {
        if (state_ != DatasetState::Browse) post();
        rebuildView(true);
    }
}

// A definition with the same name, whatever its case, is replaced, so names stay unique among the
// indexes added here.
void ClientDataset::addIndex(const IndexDef& def) {
    for (auto& ix : indexDefs_)
        if (ix.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            ix = def;
            return;
        }
    indexDefs_.push_back(def);
}

void ClientDataset::clearIndexDefs() {
    indexDefs_.clear();
    // An order set by field names does not rest on a definition and stays in force; only a named
    // index falls back to natural order.
    if (!indexName_.isEmpty()) {
        indexName_.clear();
        if (active()) rebuildView(true);
    }
}

void ClientDataset::setIndexName(const QString& name) {
    if (!name.isEmpty()) {
        const IndexDef* found = nullptr;
        for (const auto& ix : indexDefs_)
            if (ix.name.compare(name, Qt::CaseInsensitive) == 0) found = &ix;
        if (!found)
            raise(DatasetError::Kind::Other,
                  QStringLiteral("Index '") + name + QStringLiteral("' not found"));
        // Called for their errors alone: an index naming an unknown field is refused before the
        // present order is given up.
        fieldList(found->fields);
        fieldList(found->descFields);
    }
    indexName_ = name;
    indexFieldNames_.clear();
    if (active()) {
        if (state_ != DatasetState::Browse) post();
        rebuildView(true);
    }
}

// The pointer leads into indexDefs_ and is good only until that list changes.
const IndexDef* ClientDataset::currentIndex() const {
    for (const auto& ix : indexDefs_)
        if (!indexName_.isEmpty() && ix.name.compare(indexName_, Qt::CaseInsensitive) == 0) return &ix;
    return nullptr;
}

namespace {

// Brings a search value to the field's type for comparing. Limits and text size are lifted because
// the key is not stored: a value outside them should find nothing and not raise an error. If the
// conversion is refused even so, the value is compared as given.
QVariant keyFor(const FieldDef& def, const QVariant& v, const QString& ds) {
    if (!v.isValid()) return {};
    FieldDef loose = def;
    loose.minValue.reset();
    loose.maxValue.reset();
    loose.size = isTextType(def.type) ? 0 : def.size;
    if (loose.type == FieldType::FixedChar) loose.type = FieldType::String;
    try {
        return convert::toFieldValue(loose, v, ds);
    } catch (const DatasetError&) {
        return v;
    }
}

}  // namespace

// Finds the first row whose leading keys equal the values; the cursor stays put when there is
// none. Fewer values than keys search by the leading part: with an index on A;B, one value finds
// the first row with that A.
bool ClientDataset::findKey(const QVariantList& values) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    const auto keys = sortKeys();
    if (keys.empty()) raise(DatasetError::Kind::Other, QStringLiteral("No index currently active"));
    const int n = std::min(int(keys.size()), int(values.size()));
    QVariantList key;
    for (int i = 0; i < n; ++i) key << keyFor(defs_[keys[i].field], values[i], name_);
    auto cmp = [&](Row* r) {
        for (int i = 0; i < n; ++i) {
            int c = compareValues(rowValue(*r, keys[i].field), key[i], keys[i].ci);
            // The sign must be turned just as in the sort, or the binary search would go the wrong
            // way through a descending key.
            if (keys[i].desc) c = -c;
            if (c != 0) return c;
        }
        return 0;
    };
    // The 0 is a filler that the comparison ignores; the real key is captured in cmp.
    auto it = std::lower_bound(view_.begin(), view_.end(), 0, [&](Row* r, int) { return cmp(r) < 0; });
    if (it == view_.end() || cmp(*it) != 0) return false;
    setPos(int(it - view_.begin()));
    bof_ = eof_ = false;
    return true;
}

// Goes to the first row not before the key in index order, or to the last row when all come before
// it. With keys 10, 20, 30, a search for 15 stops at 20 and one for 40 at 30.
void ClientDataset::findNearest(const QVariantList& values) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    const auto keys = sortKeys();
    if (keys.empty()) raise(DatasetError::Kind::Other, QStringLiteral("No index currently active"));
    const int n = std::min(int(keys.size()), int(values.size()));
    QVariantList key;
    for (int i = 0; i < n; ++i) key << keyFor(defs_[keys[i].field], values[i], name_);
    auto it = std::lower_bound(view_.begin(), view_.end(), 0, [&](Row* r, int) {
        for (int i = 0; i < n; ++i) {
            int c = compareValues(rowValue(*r, keys[i].field), key[i], keys[i].ci);
            if (keys[i].desc) c = -c;
            if (c != 0) return c < 0;
        }
        return false;
    });
    if (view_.empty()) return;
    setPos(it == view_.end() ? int(view_.size()) - 1 : int(it - view_.begin()));
    bof_ = eof_ = false;
}

bool ClientDataset::rowMatches(Row& row, const std::vector<int>& fields, const QVariantList& values,
                               const LocateOptions& o) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const QVariant v = rowValue(row, fields[i]);
        const QVariant& k = values[int(i)];
        // A null key matches a null value and nothing else.
        if (!k.isValid()) {
            if (v.isValid()) return false;
            continue;
        }
        if (!v.isValid()) return false;
        const FieldDef& d = defs_[fields[i]];
        if (isTextType(d.type)) {
            const QString s = convert::withoutTrailingBlanks(v.toString());
            // Trailing blanks do not count in a whole comparison, so "AB " matches "AB". A partial
            // key keeps its blanks, as they may stand inside the longer text: "AB " finds "AB C"
            // but not "ABC".
            const QString t = o.partialKey ? k.toString() : convert::withoutTrailingBlanks(k.toString());
            const auto cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (o.partialKey ? !s.startsWith(t, cs) : s.compare(t, cs) != 0) return false;
        } else if (compareValues(v, keyFor(d, k, name_), o.caseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// Tries the view from its top, whatever the cursor's place, so rows hidden by the filter are not
// found and the first match in the present order wins. Without a match the cursor does not move.
bool ClientDataset::locate(const QString& keyFields, const QVariant& values, LocateOptions options) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    const std::vector<int> fields = fieldList(keyFields);
    QVariantList vals = fields.size() > 1 && values.typeId() == QMetaType::QVariantList
                            ? values.toList()
                            : QVariantList{values};
    if (vals.size() != int(fields.size()))
        raise(DatasetError::Kind::Other,
              QStringLiteral("Locate: the number of values does not match the fields"));
    for (size_t i = 0; i < view_.size(); ++i) {
        if (rowMatches(*view_[i], fields, vals, options)) {
            setPos(int(i));
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Reads like locate() but neither moves the cursor nor posts a pending edit, so a lookup field may
// call it at any time. A wrong number of values gives null here, where locate() throws.
QVariant ClientDataset::lookup(const QString& keyFields, const QVariant& values,
                               const QString& resultFields) {
    requireActive();
    const std::vector<int> fields = fieldList(keyFields);
    const std::vector<int> result = fieldList(resultFields);
    QVariantList vals = fields.size() > 1 && values.typeId() == QMetaType::QVariantList
                            ? values.toList()
                            : QVariantList{values};
    if (vals.size() != int(fields.size())) return {};
    auto resultOf = [&](Row& r) -> QVariant {
        if (result.size() == 1) return rowValue(r, result[0]);
        QVariantList out;
        for (int f : result) out << rowValue(r, f);
        return out;
    };
    bool decided = false;
    // Three outcomes: a row found; no row but decided, so none exists; or not decided, and the
    // rows are compared one by one.
    if (Row* r = lookupByIndex(fields, vals, decided)) return resultOf(*r);
    if (decided) return {};
    for (Row* r : view_)
        if (rowMatches(*r, fields, vals, {})) return resultOf(*r);
    return {};
}

namespace {

// From this many rows in the view, lookups go through an index.
constexpr std::size_t kLookupIndexRows = 64;

// Unsigned 64-bit integers are not listed, since toLongLong() cannot hold their upper half. They,
// decimals and floats make addKeyPart() give up.
bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

// Adds the form a key value takes in a lookup index: a text field's value as text without
// trailing blanks, compared case by case; a whole number as itself; null as null. False for a
// value the index cannot hold (rowMatches then decides).
bool addKeyPart(QString& key, bool text, const QVariant& v) {
    if (!v.isValid()) {
        key += u'N';
    } else if (text) {
        // The length in front keeps composite keys apart: without it "A" with "BC" and "AB" with
        // "C" would read the same. "AB" followed by 7 becomes "S2:ABI7;".
        const QString t = convert::withoutTrailingBlanks(v.toString());
        key += u'S' + QString::number(t.size()) + u':' + t;
    } else if (isWholeNumber(v)) {
        key += u'I' + QString::number(v.toLongLong()) + u';';
    } else {
        return false;
    }
    return true;
}

}  // namespace

// The first row of the view that rowMatches would find (without options), through an index of
// the view made once per version of the rows; `decided` says whether the index could answer.
ClientDataset::Row* ClientDataset::lookupByIndex(const std::vector<int>& fields, const QVariantList& values,
                                                 bool& decided) {
    decided = false;
    // In a small view comparing the rows directly costs little, so no index is made.
    if (view_.size() < kLookupIndexRows) return nullptr;
    // A lookup field's value comes from another dataset, and a change there does not pass through
    // this dataset's changed(), so an index over it could go stale unnoticed.
    for (int f : fields)
        if (defs_[f].kind != FieldKind::Data || defs_[f].type == FieldType::DataSet) return nullptr;
    QString key;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& d = defs_[fields[i]];
        const bool text = isTextType(d.type);
        const QVariant& k = values[int(i)];
        const QVariant forma = text || !k.isValid() ? k : keyFor(d, k, name_);
        // A key that became null in conversion would match rows with nulls, which is not what was
        // asked; it goes to the plain comparison, as does a key the index cannot express.
        if (k.isValid() != forma.isValid() || !addKeyPart(key, text, forma)) return nullptr;
    }
    auto it = std::find_if(lookupIndexes_.begin(), lookupIndexes_.end(),
                           [&](const auto& e) { return e.first == fields; });
    if (it == lookupIndexes_.end()) it = lookupIndexes_.insert(lookupIndexes_.end(), {fields, LookupIndex{}});
    LookupIndex& ix = it->second;
    // The index is made again at the first lookup after a change, not at the change itself, so a
    // run of edits costs nothing until somebody looks something up. The stored Row pointers are
    // trustworthy only for this version.
    if (ix.version != version_) {
        ix.version = version_;
        ix.first.clear();
        ix.usable = true;
        for (Row* r : view_) {
            QString k;
            for (int f : fields)
                if (!addKeyPart(k, isTextType(defs_[f].type), r->values[f])) {
                    ix.usable = false;
                    break;
                }
            if (!ix.usable) break;
            // The first row with a key is kept, so duplicates give the same answer as going
            // through the view from the top.
            if (!ix.first.contains(k)) ix.first.insert(k, r);
        }
        // The refusal is remembered for this version, so further lookups skip the attempt until
        // the rows change.
        if (!ix.usable) ix.first.clear();
    }
    if (!ix.usable) return nullptr;
    // From here on a null result means that no row has the key, and the caller need not go through
    // the view.
    decided = true;
    return ix.first.value(key, nullptr);
}

int ClientDataset::lookupIndexKeys() const {
    int n = 0;
    for (const auto& [fields, ix] : lookupIndexes_) n += int(ix.first.size());
    return n;
}

// ---------------------------------------------------------------------------------------------
// aggregates

QVariant ClientDataset::sum(const QString& fieldName) {
    requireActive();
    const int f = fieldByName(fieldName).index();
    const FieldType t = defs_[f].type;
    if (!isNumericType(t))
        raise(DatasetError::Kind::Other,
              QStringLiteral("Field '") + defs_[f].name + QStringLiteral("' is not numeric"));
    // Tells a sum of zero from no values at all, which gives null. Decimals, floats and whole
    // numbers are added up apart, so a decimal sum does not pass through binary fractions.
    bool any = false;
    db::Decimal dec;
    qlonglong n = 0;
    double d = 0;
    for (Row* r : view_) {
        const QVariant v = rowValue(*r, f);
        if (!v.isValid()) continue;
        any = true;
        if (isDecimalType(t))
            dec += v.value<db::Decimal>();
        else if (t == FieldType::Float)
            d += v.toDouble();
        else
            n += v.toLongLong();
    }
    if (!any) return {};
    if (isDecimalType(t)) return QVariant::fromValue(dec);
    if (t == FieldType::Float) return d;
    return n;
}

// The expression is not examined here; a malformed one raises its error when aggregateValue() is
// asked for it.
void ClientDataset::addAggregate(const QString& name, const QString& expression) {
    aggregates_.insert(name.toUpper(), expression);
}

QVariant ClientDataset::aggregateValue(const QString& name) {
    requireActive();
    const QString expr = aggregates_.value(name.toUpper());
    static const QRegularExpression re(
        QStringLiteral("^\\s*(SUM|COUNT|MIN|MAX|AVG)\\s*\\(\\s*([^)]*?)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(expr);
    if (!m.hasMatch())
        raise(DatasetError::Kind::Other, QStringLiteral("Invalid aggregate expression: ") + expr);
    const QString fn = m.captured(1).toUpper(), arg = m.captured(2);
    if (fn == QLatin1String("SUM")) return sum(arg);
    // COUNT(*) counts the rows of the view and COUNT(field) those with a value: five rows with two
    // nulls give 5 and 3.
    if (fn == QLatin1String("COUNT") && arg == QLatin1String("*")) return qlonglong(view_.size());
    const int f = fieldByName(arg).index();
    qlonglong count = 0;
    QVariant best;
    for (Row* r : view_) {
        const QVariant v = rowValue(*r, f);
        if (!v.isValid()) continue;
        ++count;
        if (fn == QLatin1String("MIN") && (!best.isValid() || compareValues(v, best, false) < 0)) best = v;
        if (fn == QLatin1String("MAX") && (!best.isValid() || compareValues(v, best, false) > 0)) best = v;
    }
    if (fn == QLatin1String("COUNT")) return count;
    if (fn == QLatin1String("AVG")) {
        // Nulls do not enter the divisor: 10, null and 20 average 15. With no values at all the
        // result is null, as it is for MIN and MAX.
        if (count == 0) return {};
        const QVariant s = sum(arg);
        if (isDecimalType(defs_[f].type))
            return QVariant::fromValue(s.value<db::Decimal>().divided(db::Decimal::fromInt(count), 8));
        return s.toDouble() / double(count);
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// files

void ClientDataset::checkStrictTexts() {
    // Covers the rows hidden by the filter and those that came in through a load, whose texts did
    // not pass setCurrentValue().
    for (const auto& row : rows_)
        for (size_t i = 0; i < defs_.size() && i < row->values.size(); ++i) {
            if (defs_[i].kind != FieldKind::Data || !isTextType(defs_[i].type)) continue;
            const QVariant& v = row->values[i];
            if (v.isValid() && !db::isWin1252(v.toString())) refuseOutsideWin1252(v.toString(), name_);
        }
}

QByteArray ClientDataset::saveToBytes(PacketFormat format) {
    requireActive();
    if (state_ != DatasetState::Browse) post();
    if (strictTexts_) checkStrictTexts();
    return format == PacketFormat::Xml ? packet::writeXml(*this) : packet::writeBinary(*this);
}

void ClientDataset::saveToFile(const QString& file, PacketFormat format) {
    const QString target = file.isEmpty() ? fileName_ : file;
    if (target.isEmpty()) raise(DatasetError::Kind::Other, QStringLiteral("Missing file name"));
    // The packet is complete before any other thread starts, so the writer touches only these
    // bytes and the path, never the rows.
    const QByteArray bytes = saveToBytes(format);
    // Written and flushed to the disk on another thread, the work pulse beating meanwhile: a large
    // packet holds the system a while.
    auto write = [&] { return compartilhada::grava(target, bytes); };
    int error = 0;
    if (bytes.size() < kWriteAsideBytes) {
        error = write();
    } else {
        // The task refers to local variables, so this function must not return before it ends; the
        // wait wakes every 20 milliseconds to beat the pulse.
        std::future<int> done = std::async(std::launch::async, write);
        while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) WorkPulse::beat();
        error = done.get();
    }
    if (error != 0) {
        const QString why = compartilhada::motivoGravacao(error);
        throw DatasetError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(target, why),
                           name_, error, why);
    }
}

void ClientDataset::loadFromFile(const QString& file) {
    const QString source = file.isEmpty() ? fileName_ : file;
    if (source.isEmpty()) raise(DatasetError::Kind::Other, QStringLiteral("Missing file name"));
    QByteArray bytes;
    const int error = compartilhada::le(source, kMaxFileBytes, bytes);
    if (error != 0)
        raise(DatasetError::Kind::Other,
              QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.")
                  .arg(source, compartilhada::motivoLeitura(error, kMaxFileBytes)),
              false);
    loadFromBytes(bytes, source);
}

void ClientDataset::loadFromBytes(const QByteArray& bytes, const QString& sourceName) {
    // The packet is read in full before the dataset is closed, so one that cannot be read throws
    // while the old rows are still there.
    packet::Table t = packet::read(bytes, sourceName);
    if (active()) close();
    packet::assign(*this, std::move(t));
}

// ---------------------------------------------------------------------------------------------
// observers

void ClientDataset::addObserver(DatasetObserver* o) {
    // A second registration is ignored, so notices do not come twice. The link is kept on both
    // sides, so whichever is destroyed first can undo it.
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) return;
    observers_.push_back(o);
    o->observed_.push_back(this);
}

void ClientDataset::removeObserver(DatasetObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
    std::erase(o->observed_, this);
}

void ClientDataset::disableControls() {
    // Calls nest, and the state is noted at the outermost one only, for enableControls() to
    // compare with.
    if (disableCount_++ == 0) stateAtDisable_ = state_;
}

void ClientDataset::enableControls() {
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    // Observers missed everything since the first disable: one reset brings them up to date.
    const auto copy = observers_;
    // A state that was left and regained in the meantime is not reported. The loops run over a
    // copy, so observers_ may grow or shrink during a call without upsetting the iteration.
    if (state_ != stateAtDisable_)
        for (auto* o : copy) o->stateChanged(state_);
    for (auto* o : copy) o->datasetReset();
    for (auto* o : copy) o->cursorMoved(recNo());
}

void ClientDataset::notifyReset() {
    // While controls are disabled notices are dropped, not queued; the reset in enableControls()
    // stands in for them.
    if (disableCount_ > 0) return;
    for (auto* o : observers_) o->datasetReset();
}

void ClientDataset::notifyRow(int recNo) {
    if (disableCount_ > 0) return;
    for (auto* o : observers_) o->rowChanged(recNo);
}

void ClientDataset::notifyCursor() {
    if (disableCount_ > 0) return;
    for (auto* o : observers_) o->cursorMoved(recNo());
}

void ClientDataset::notifyState() {
    if (disableCount_ > 0) return;
    for (auto* o : observers_) o->stateChanged(state_);
}

}  // namespace ds
