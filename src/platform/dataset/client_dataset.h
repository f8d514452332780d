#pragma once

#include "dataset_error.h"
#include "field.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ds {

class FilterExpression;
class SqlProvider;

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class UpdateKind { Insert, Modify, Delete };
enum class PacketFormat { Xml, Binary };

// What a reconcile callback decides for a row whose update failed.
enum class ReconcileAction {
    Skip,     // keep the change in the log and go on (the default)
    Abort,    // stop reconciling; this and the remaining failed rows stay in the log
    Merge,    // drop the change from the log, keeping the current values
    Correct,  // keep the change in the log with the values the callback set
    Cancel,   // undo the change: the row returns to its values before the change
};

struct ReconcileInfo {
    UpdateKind kind;
    QString message;     // the database's error text
    qint64 iscCode = 0;  // primary ISC code, 0 when the layer found the fault
};

struct IndexDef {
    QString name;
    QString fields;           // "A;B"
    QString descFields;       // fields of `fields` sorted descending
    bool descending = false;  // every field descending
    bool caseInsensitive = false;
    bool unique = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text key matches the start of the field
};

class ClientDataset;

// An observer and its dataset may be destroyed in either order: a destroyed observer leaves the
// datasets it observes, and a destroyed dataset lets its observers go and tells them.
class DatasetObserver {
  public:
    DatasetObserver() = default;
    // What it observes is not copied: a copy observes nothing, an assigned one keeps its own.
    DatasetObserver(const DatasetObserver&) {}
    DatasetObserver& operator=(const DatasetObserver&) { return *this; }
    virtual ~DatasetObserver();
    virtual void datasetReset() = 0;          // opened, closed, reordered, refiltered, loaded
    virtual void rowChanged(int recNo) = 0;   // a posted edit kept the row at recNo
    virtual void cursorMoved(int recNo) = 0;  // 0 when there is no current row
    virtual void stateChanged(DatasetState) {}
    // The dataset is being destroyed and no longer has this observer: forget it.
    virtual void datasetDestroyed(ClientDataset&) {}

  private:
    friend class ClientDataset;
    std::vector<ClientDataset*> observed_;
};

// Turns the allocator's fast bins off for the whole process (glibc), so that a block is merged with
// its free neighbours as it is freed: for a program that reads rows on another thread and lets
// them go on the window's. A setting of the program's: called once at the start of its main.
void mergeBlocksAsFreed();

// An in-memory table: field definitions, rows, a cursor over the rows that pass the filter in
// the order of the current index, edit/insert/post with a change log, and files.
class ClientDataset {
  public:
    explicit ClientDataset(const QString& name = {});
    ~ClientDataset();
    ClientDataset(const ClientDataset&) = delete;
    ClientDataset& operator=(const ClientDataset&) = delete;

    const QString& name() const { return name_; }
    void setName(const QString& n) { name_ = n; }

    // ---- structure
    std::vector<FieldDef>& fieldDefs() { return defs_; }
    const std::vector<FieldDef>& fieldDefs() const { return defs_; }
    void addField(const FieldDef& def);
    void clearFields();  // dataset must be closed
    int fieldCount() const { return int(defs_.size()); }
    Field& field(int index);
    Field& fieldByName(const QString& name);  // raises "<ds>: Field 'X' not found"
    Field* findField(const QString& name);
    int fieldIndex(const QString& name) const;  // -1 when missing

    // ---- life
    // Creates an empty table from the field definitions and opens it.
    void createDataSet();
    // Opens from the provider (fetching rows for the command text) or, without one, from
    // the bound file; raises when there is neither.
    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    void emptyDataSet();  // removes every row and the change log

    // ---- provider
    void setProvider(SqlProvider* p) { provider_ = p; }
    SqlProvider* provider() const { return provider_; }
    const QString& commandText() const { return commandText_; }
    void setCommandText(const QString& sql) { commandText_ = sql; }
    QVariantMap& params() { return params_; }
    void setParam(const QString& name, const QVariant& v) { params_.insert(name.toUpper(), v); }
    // Runs the command text as a statement (no rows); returns the rows changed.
    qint64 execute();

    // ---- cursor
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return view_.empty(); }
    int recNo() const;  // 1-based position in the filtered, ordered view; 0 with no row
    void setRecNo(int recNo);
    int recordCount() const;

    // ---- editing
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Appends a whole row at once (field order), posting it.
    void appendRecord(const QVariantList& values);

    // ---- callbacks
    std::function<void(ClientDataset&)> onNewRecord;
    std::function<void(ClientDataset&)> beforePost;
    std::function<void(ClientDataset&)> afterPost;
    std::function<void(ClientDataset&)> onCalcFields;
    // Called when post fails; the exception is raised again afterwards.
    std::function<void(ClientDataset&, const DatasetError&)> onPostError;
    std::function<ReconcileAction(ClientDataset&, const ReconcileInfo&)> onReconcileError;

    // ---- change log
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();
    bool logChanges() const { return logChanges_; }
    void setLogChanges(bool on) { logChanges_ = on; }
    // Applies the change log through the provider. maxErrors: -1 no limit; otherwise the
    // apply stops (and the provider's own transaction rolls back) once more than maxErrors
    // rows failed. Returns the number of rows that failed.
    int applyUpdates(int maxErrors);
    // Status of the current row in the change log.
    std::optional<UpdateKind> updateStatus() const;
    // Value of a field at the last merge (the "old value" of a changed row).
    QVariant oldValue(int fieldIndex) const;

    // ---- filters
    QString filter() const { return filterText_; }
    void setFilter(const QString& expression);  // parsed now when filtered; else on switch
    bool filtered() const { return filtered_; }
    void setFiltered(bool on);
    bool filterCaseInsensitive() const { return filterCaseInsensitive_; }
    void setFilterCaseInsensitive(bool on);
    // Extra row predicate (the filter-record event), ANDed with the expression.
    std::function<bool(ClientDataset&)> onFilterRecord;

    // ---- order and search
    QString indexFieldNames() const { return indexFieldNames_; }
    void setIndexFieldNames(const QString& fields);
    std::vector<IndexDef>& indexDefs() { return indexDefs_; }
    const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
    void addIndex(const IndexDef& def);
    void clearIndexDefs();
    QString indexName() const { return indexName_; }
    void setIndexName(const QString& name);
    const IndexDef* currentIndex() const;
    // Exact match on the leading fields of the current index; moves there on success.
    bool findKey(const QVariantList& values);
    // Moves to the first row not below the key (text keys match by prefix).
    void findNearest(const QVariantList& values);
    bool locate(const QString& keyFields, const QVariant& values, LocateOptions options = {});
    // Value(s) of resultFields in the first row whose keyFields equal values; null when none.
    // Does not move the cursor.
    QVariant lookup(const QString& keyFields, const QVariant& values, const QString& resultFields);
    // Keys the lookup indexes hold (they go with the rows: close, emptyDataSet, a new structure).
    int lookupIndexKeys() const;

    // ---- aggregates over the rows that pass the filter
    // SUM of a numeric field: Decimal for Currency/Bcd, qlonglong for integers, double for Float;
    // null when no row passes.
    QVariant sum(const QString& fieldName);
    // Named aggregates with an expression "SUM(F)", "COUNT(*)", "MIN(F)", "MAX(F)", "AVG(F)".
    void addAggregate(const QString& name, const QString& expression);
    QVariant aggregateValue(const QString& name);

    // ---- texts
    // A settings file that holds what a clerk typed keeps the database's rules for its texts: a
    // text is stored composed (NFC, as the database layer stores it), one longer than its field is
    // refused (DatasetError TextTooLong, with its field problem) instead of cut, and one with a
    // character that Windows-1252 lacks is refused with the database layer's own message naming
    // them (DatasetError Other). Saving such a dataset checks every text of its rows once more and
    // writes nothing when one is refused. Off by default: the program's own in-memory tables
    // (logs, scratch tables) cut a text to its field. The setting outlives close and load.
    bool strictTexts() const { return strictTexts_; }
    void setStrictTexts(bool on) { strictTexts_ = on; }

    // ---- files
    // The largest packet file read. The largest packets of the program are the work files of the
    // reports, which hold a year's journal of a capital with its texts: a few hundred MB. A larger
    // file is no packet of the program's and is refused before its memory is taken.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    QString fileName() const { return fileName_; }
    void setFileName(const QString& f) { fileName_ = f; }
    // Writes the packet as a new file of the file's folder renamed over the name, never through a
    // link or over anything but a regular file. Raises DatasetError (FileWrite) naming the file
    // and why.
    void saveToFile(const QString& file = {}, PacketFormat format = PacketFormat::Binary);
    // Loads the file (XML or binary, detected from its content) and opens the dataset. Only a
    // regular file of at most kMaxFileBytes is read, never through a link and never waiting on a
    // pipe or a device; otherwise DatasetError names the file and says why.
    void loadFromFile(const QString& file = {});
    QByteArray saveToBytes(PacketFormat format);
    void loadFromBytes(const QByteArray& bytes, const QString& sourceName = {});

    // ---- observers (grids); either side may be destroyed first
    void addObserver(DatasetObserver* o);
    void removeObserver(DatasetObserver* o);
    // While disabled (calls nest), observers hear nothing of cursor moves, row changes, resets
    // or state changes; the enable that balances the first disable gives them one reset and
    // the current row.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }
    // Values of row `recNo` (1-based) of the view, without moving the cursor.
    QVariant valueAt(int recNo, int fieldIndex);

    // ---- internal, used by providers and packets
    struct Row;
    void beginBulkLoad();  // closed dataset, field definitions set
    void addLoadedRow(std::vector<QVariant>&& values);
    Row& addLoadedRowRef(std::vector<QVariant>&& values);
    void endBulkLoad();
    ClientDataset& nestedOf(Row& row, int fieldIndex);
    std::vector<std::unique_ptr<Row>>& rows() { return rows_; }
    QVariant rowValue(Row& row, int fieldIndex);
    QVariant currentValue(int fieldIndex);
    void setCurrentValue(int fieldIndex, const QVariant& v);
    // The value `convert` makes for the field; an amount it refuses past the field's digits is
    // made again once the column's declaration, read again through the provider, gives the field
    // more (another program may have widened the column since the fetch).
    template <class Convert>
    QVariant takingColumnPrecision(int fieldIndex, Convert&& convert) {
        try {
            return convert();
        } catch (const DatasetError& e) {
            if (!widenToColumn(fieldIndex, e)) throw;
            return convert();
        }
    }
    // Whether the field, having refused an amount (`refusal`), now takes more digits, as its
    // column's declaration read again gives them.
    bool widenToColumn(int fieldIndex, const DatasetError& refusal);
    ClientDataset* nestedForCurrent(int fieldIndex);
    struct Change {
        UpdateKind kind;
        Row* row;                   // current values (Insert/Modify); null for Delete
        std::vector<QVariant> old;  // values at the last merge (Modify/Delete)
        std::vector<QVariant> now;  // values to write (Insert/Modify)
        quint64 seq;
    };
    std::vector<Change> pendingChanges();
    // Records the outcome of the apply: rows whose change is in `applied` leave the log.
    void finishApply(const std::vector<Change>& changes, const std::vector<bool>& applied,
                     const std::vector<std::optional<ReconcileInfo>>& failures, bool mergeApplied);

  private:
    friend class Field;
    void requireActive() const;
    QString named(const QString& msg) const;  // "<name>: msg"
    [[noreturn]] void raise(DatasetError::Kind kind, const QString& msg, bool prefix = true) const;
    void rebuildView(bool keepCurrent = true);
    void sortView();
    bool passesFilter(Row& row);
    int compareRows(Row& a, Row& b);
    struct SortKey {
        int field;
        bool desc;
        bool ci;
    };
    std::vector<SortKey> sortKeys() const;
    std::vector<int> fieldList(const QString& names) const;
    void setPos(int pos);
    void calcRow(Row& row);
    void notifyReset();
    void notifyRow(int recNo);
    void notifyCursor();
    void notifyState();
    void checkRequired(const std::vector<QVariant>& values);
    void checkStrictTexts();
    void checkUnique(Row& candidate, Row* self);
    int positionInView(const Row* row) const;
    int placeInView(Row* row, int hint);  // the position it took
    bool rowMatches(Row& row, const std::vector<int>& fields, const QVariantList& values,
                    const LocateOptions& o);
    void undoRow(Row* row);
    void resetStructure();
    // The rows or their order changed: the lookup indexes are made again when next asked for.
    void changed() { ++version_; }
    Row* lookupByIndex(const std::vector<int>& fields, const QVariantList& values, bool& decided);

    QString name_;
    std::vector<FieldDef> defs_;
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndexByName_;

    std::vector<std::unique_ptr<Row>> rows_;  // natural order
    std::vector<Row*> view_;                  // filtered and ordered
    struct Deleted {
        std::unique_ptr<Row> row;
        quint64 seq;
        int hint;
    };
    std::vector<Deleted> deleted_;
    quint64 nextRowId_ = 1;
    quint64 nextSeq_ = 1;

    DatasetState state_ = DatasetState::Inactive;
    int pos_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::unique_ptr<Row> editRow_;      // the new row during insert
    std::vector<QVariant> editBuffer_;  // values being edited (edit and insert)
    bool insertAppend_ = false;
    int insertPos_ = -1;
    Row* calcTarget_ = nullptr;
    std::vector<QVariant>* calcValues_ = nullptr;
    bool hasCalc_ = false;
    bool logChanges_ = true;
    bool strictTexts_ = false;

    SqlProvider* provider_ = nullptr;
    QString commandText_;
    QVariantMap params_;
    QString fileName_;

    QString filterText_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;
    std::unique_ptr<FilterExpression> filterExpr_;

    QString indexFieldNames_;
    std::vector<IndexDef> indexDefs_;
    QString indexName_;

    // Lookups on stored fields, by key field list: the first row of the view for each key, as
    // rowMatches compares it, made for the rows of one version; let go with the rows.
    struct LookupIndex {
        quint64 version = 0;
        bool usable = false;
        QHash<QString, Row*> first;
    };
    std::vector<std::pair<std::vector<int>, LookupIndex>> lookupIndexes_;
    quint64 version_ = 1;

    QHash<QString, QString> aggregates_;
    std::vector<DatasetObserver*> observers_;
    int disableCount_ = 0;
    DatasetState stateAtDisable_ = DatasetState::Inactive;
};

struct ClientDataset::Row {
    std::vector<QVariant> values;
    std::vector<std::unique_ptr<ClientDataset>> nested;  // by field index, for nested fields
    std::unique_ptr<std::vector<QVariant>> original;     // values at the last merge
    enum Status : unsigned char { Unmodified, Inserted, Modified } status = Unmodified;
    quint64 id = 0;
    quint64 seq = 0;  // order of its first change since the last merge
};

}  // namespace ds
