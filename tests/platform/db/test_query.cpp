// Queries: parameters, fields, navigation, the editing state machine and its events,
// on-demand reading and the observer interface.
#include "fixture.h"

#include "rtl/errors.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh three-row table, a query wired to it and a log of events. The handlers
// that record() installs append to the fixture's vector, so the queries have to go before the
// fixture does, as the local ones in the tests do.
class QueryTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the script below already runs on conn.
        DbTest::SetUp();
        // Two rows belong to entity 10 and one to 20, and the descriptions sort in the same order
        // as the ids. The counts 2 and 3 and the row positions in the tests rest on this.
        conn->execScript(R"(
            CREATE TABLE vorda_pec.propriedade_rural (
              id_propriedade_rural NUMBER PRIMARY KEY, id_entidade NUMBER, descricao VARCHAR2(60), data DATE,
              arquivo BLOB);
            INSERT INTO vorda_pec.propriedade_rural VALUES (1, 10, 'ALFA', '2024-01-02 00:00:00', NULL);
            INSERT INTO vorda_pec.propriedade_rural VALUES (2, 10, 'BETA', NULL, NULL);
            INSERT INTO vorda_pec.propriedade_rural VALUES (3, 20, 'GAMA', NULL, NULL);
        )");
        // The key is bound under an OLD_ name and the new values under the plain field names,
        // which keeps the key being searched apart from the values being written. The set list
        // leaves out both id columns, so an edit of those is not written by this statement.
        upd.ModifySQL().SetText("update vorda_pec.propriedade_rural set descricao = :descricao, data = :data, arquivo "
                                "= :arquivo where id_propriedade_rural = :OLD_id_propriedade_rural");
        upd.InsertSQL().SetText(
            "insert into vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, data, arquivo) "
            "values (:id_propriedade_rural, :id_entidade, :descricao, :data, :arquivo)");
        upd.DeleteSQL().SetText(
            "delete from vorda_pec.propriedade_rural where id_propriedade_rural = :OLD_id_propriedade_rural");
    }

    // The value 0 makes the second half of the condition true for all rows, so the list starts
    // with ids 1, 2 and 3. With 10 only ids 1 and 2 remain. One assignment fills both places where
    // :entidade stands.
    std::unique_ptr<db::Query> list(bool cached = true)
    {
        auto q = query("select * from vorda_pec.propriedade_rural where id_entidade = :entidade or :entidade = 0 order "
                       "by id_propriedade_rural");
        q->ParamByName("entidade").setAsFloat(0);
        // Cached updates are enough to allow editing, as the empty query in the scrolling test
        // shows. Without them and without an update object, Edit and Insert throw.
        q->setCachedUpdates(cached);
        q->setUpdateObject(&upd);
        return q;
    }

    // Records the events of a query in order.
    std::vector<std::string> events;
    // Assigning replaces whatever handlers the query had, so call this before setting special
    // ones, and before Open if the opening events matter.
    void record(db::Query& q)
    {
        // The outer lambda makes one handler per event name. The inner one keeps only the pointer
        // to the name, which holds because the names are string literals.
        auto on = [this](const char* name) { return [this, name](db::Query&) { events.push_back(name); }; };
        q.BeforeInsert = on("BeforeInsert");
        q.OnNewRecord = on("OnNewRecord");
        q.AfterInsert = on("AfterInsert");
        q.BeforeEdit = on("BeforeEdit");
        q.AfterEdit = on("AfterEdit");
        q.BeforePost = on("BeforePost");
        q.AfterPost = on("AfterPost");
        q.AfterCancel = on("AfterCancel");
        q.BeforeDelete = on("BeforeDelete");
        q.AfterDelete = on("AfterDelete");
        q.AfterOpen = on("AfterOpen");
        q.BeforeClose = on("BeforeClose");
        q.AfterClose = on("AfterClose");
        q.AfterScroll = on("AfterScroll");
    }

    int rowsInTable() { return conn->selectValue("select count(*) from vorda_pec.propriedade_rural").toInt(); }

    // list() hands out the address of this object. As a member it outlives the queries that are
    // locals of a test body.
    db::UpdateSQL upd;
};

using Events = std::vector<std::string>;

// Walks one query through inactive, browse, edit, insert and back. The log is cleared before each
// step, so each comparison covers the exact events of that step, in order.
TEST_F(QueryTest, StatesAndEventsOfEditing)
{
    auto q = list();
    record(*q);
    EXPECT_EQ(q->State(), db::DataSetState::Inactive);
    q->Open();
    EXPECT_EQ(events, (Events{"AfterOpen", "AfterScroll"}));
    EXPECT_EQ(q->State(), db::DataSetState::Browse);

    events.clear();
    q->Edit();
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    q->FieldByName("descricao").setAsString("ALFA 2");
    q->Post();
    // Posting stays on the same row, so no AfterScroll appears here, unlike after Open, Insert and
    // Delete.
    EXPECT_EQ(events, (Events{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_EQ(q->State(), db::DataSetState::Browse);

    events.clear();
    q->Insert();
    EXPECT_EQ(q->State(), db::DataSetState::Insert);
    // OnNewRecord runs between the two insert events, so AfterInsert already sees what it filled
    // in. The scroll comes last, when the new row is current.
    EXPECT_EQ(events, (Events{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    events.clear();
    q->Cancel();
    EXPECT_EQ(events, (Events{"AfterCancel"}));
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "ALFA 2"); // back on the record it was on

    events.clear();
    q->Delete();
    // The next row takes the place of the deleted one, so the cursor shows another record and a
    // scroll is announced.
    EXPECT_EQ(events, (Events{"BeforeDelete", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "BETA");

    events.clear();
    q->Close();
    EXPECT_EQ(events, (Events{"BeforeClose", "AfterClose"}));
    EXPECT_EQ(q->State(), db::DataSetState::Inactive);
}

// An exception from a Before handler has to reach the caller and leave state, rows and typed
// values as they were. Each handler is lifted once its step is done, since it would refuse the
// later calls too.
TEST_F(QueryTest, SilentAbortInBeforeEventsKeepsTheState)
{
    auto q = list();
    q->Open();
    q->BeforeEdit = [](db::Query&) { rtl::Abort(); };
    EXPECT_THROW(q->Edit(), rtl::EAbort);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);

    q->BeforeEdit = nullptr;
    q->Edit();
    q->FieldByName("descricao").setAsString("NOVO");
    q->BeforePost = [](db::Query&) { rtl::Abort(); };
    EXPECT_THROW(q->Post(), rtl::EAbort);
    EXPECT_EQ(q->State(), db::DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "NOVO");
    // The refused post leaves NOVO in the edit buffer only; nothing has reached the cached
    // changes.
    EXPECT_FALSE(q->UpdatesPending());

    q->BeforePost = nullptr;
    q->Cancel();
    q->BeforeInsert = [](db::Query&) { rtl::Abort(); };
    // Compared after the refused Insert, so a row added ahead of the handler would show up.
    int before = q->FetchedRowCount();
    EXPECT_THROW(q->Insert(), rtl::EAbort);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(q->FetchedRowCount(), before);

    q->BeforeDelete = [](db::Query&) { rtl::Abort(); };
    EXPECT_THROW(q->Delete(), rtl::EAbort);
    EXPECT_EQ(q->RecordCount(), 3);

    q->BeforeClose = [](db::Query&) { rtl::Abort(); };
    EXPECT_THROW(q->Close(), rtl::EAbort);
    EXPECT_TRUE(q->Active());
    q->BeforeClose = nullptr;

    // A failing new-record handler leaves no half-made row.
    q->BeforeInsert = nullptr;
    // Unlike the BeforeInsert veto, this handler fails when the insert is already under way, so
    // the started row has to be taken back. BeforeInsert is cleared first, because its abort would
    // keep OnNewRecord from running at all.
    q->OnNewRecord = [](db::Query&) { throw rtl::Exception("sem sequência"); };
    EXPECT_THROW(q->Insert(), rtl::Exception);
    EXPECT_EQ(q->State(), db::DataSetState::Browse);
    EXPECT_EQ(q->RecordCount(), 3);
}

TEST_F(QueryTest, ScrollingWhileEditingPostsOrCancels)
{
    auto q = list();
    q->Open();
    q->Edit();
    // The cancelled edit still lets the move happen, so the next Edit works on row 2, BETA.
    q->Next(); // unchanged: cancelled
    EXPECT_FALSE(q->UpdatesPending());
    q->Edit();
    q->FieldByName("descricao").setAsString("BETA 2");
    q->Prior(); // changed: posted
    EXPECT_TRUE(q->UpdatesPending());
    // Prior moved to row 1 after posting, so the test steps forward again to read the posted text.
    q->Next();
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "BETA 2");

    q->Insert();
    q->Last(); // untouched new record: dropped
    EXPECT_EQ(q->RecordCount(), 3);

    // Editing an empty result starts a new record.
    auto empty = query("select * from vorda_pec.propriedade_rural where 1 = 0");
    // Needed for Edit to be accepted at all. No update object is set, as nothing is applied here.
    empty->setCachedUpdates(true);
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    empty->Edit();
    EXPECT_EQ(empty->State(), db::DataSetState::Insert);
}

TEST_F(QueryTest, NavigationFlags)
{
    auto q = list();
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);
    std::vector<std::string> seen;
    // Eof turns true only when Next finds no further row, not on arrival at the last one. That is
    // why the loop sees all three rows and RecNo ends at 3, not 4.
    while (!q->Eof()) {
        seen.push_back(q->FieldByName("DESCRICAO").AsString());
        q->Next();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ALFA", "BETA", "GAMA"}));
    EXPECT_EQ(q->RecNo(), 3);
    q->Prior();
    EXPECT_FALSE(q->Eof());
    // The result is the signed number of rows really moved. From row 2 only one row lies above, so
    // asking for -5 gives -1 and sets Bof.
    EXPECT_EQ(q->MoveBy(-5), -1);
    EXPECT_TRUE(q->Bof());
    q->Last();
    // Last sets Eof at once, without a further Next, while the cursor still stands on a real row.
    EXPECT_TRUE(q->Eof());
    q->setRecNo(2);
    EXPECT_EQ(q->FieldByName("id_propriedade_rural").AsInteger(), 2);
    q->First();
    EXPECT_EQ(q->RecNo(), 1);

    // Names are split at semicolons and paired with the values in order. The first option ignores
    // case, so gama finds GAMA; the second accepts a beginning, so BE finds BETA below.
    EXPECT_TRUE(q->Locate("ID_ENTIDADE;descricao", {rtl::Variant(20), rtl::Variant("gama")}, {true, false}));
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_TRUE(q->Locate("descricao", {rtl::Variant("BE")}, {false, true}));
    EXPECT_EQ(q->RecNo(), 2);
    // With neither option the text has to match exactly. A failed search leaves the cursor where
    // it was.
    EXPECT_FALSE(q->Locate("descricao", {rtl::Variant("beta")}));
    EXPECT_EQ(q->RecNo(), 2);

    // An empty result still has its fields. They read as null, and as empty text or zero when
    // converted, so callers need no check for a missing row.
    auto empty = query("select 1 x from dual where 1 = 0");
    empty->Open();
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_TRUE(empty->Fields(0).IsNull());
    EXPECT_EQ(empty->Fields(0).AsString(), "");
    EXPECT_EQ(empty->Fields(0).AsFloat(), 0.0);
}

TEST_F(QueryTest, ChangingTheSqlClosesTheQueryAndKeepsParameterValues)
{
    auto q = list();
    q->ParamByName("entidade").setAsFloat(10);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    // Rewrite only the ordering, as a title click does.
    q->SQL().Set(0, "select * from vorda_pec.propriedade_rural where id_entidade = :entidade or :entidade = 0 order by "
                    "descricao desc");
    // A changed text closes the query, so it has to be opened again before rows are read. The
    // value 10 survives, as the count of two after reopening shows.
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("descricao").AsString(), "BETA");
    q->SQL().Add("/* Clausula WHERE */");
    EXPECT_EQ(q->ParamByName("ENTIDADE").AsFloat(), 10.0);

    auto unbound = query("select * from vorda_pec.propriedade_rural where id_entidade = :entidade");
    try {
        // No value was ever given to :entidade, and Open has to refuse with an error naming it.
        // After Clear the same query opens, and the comparison with null matches no row.
        unbound->Open();
        ADD_FAILURE();
    } catch (const db::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("entidade"), std::string::npos);
    }
    EXPECT_THROW(unbound->ParamByName("outro"), db::EDatabaseError);
    unbound->ParamByName("entidade").Clear(); // null is a value
    unbound->Open();
    EXPECT_TRUE(unbound->IsEmpty());
}

TEST_F(QueryTest, FieldsConvertAndGuardAssignments)
{
    auto q = list();
    q->Open();
    // The references are kept over Cancel, Close and a second Open; the address check at the end
    // relies on that.
    db::Field& desc = q->FieldByName("descricao");
    db::Field& id = q->FieldByName("ID_PROPRIEDADE_RURAL");
    db::Field& data = q->FieldByName("data");
    EXPECT_EQ(id.DataType(), db::FieldType::Float);
    EXPECT_EQ(id.AsString(), "1");
    EXPECT_EQ(data.AsDateTime(), rtl::EncodeDate(2024, 1, 2));
    EXPECT_EQ(data.AsString(), "02/01/2024");
    EXPECT_THROW(desc.setAsString("x"), db::EDatabaseError); // browse state

    q->Edit();
    // Texts are read with a decimal comma, so 12,5 becomes 12.5. The refused abc that follows
    // leaves this value in place, as NewValue shows further down.
    id.setAsString("12,5");
    EXPECT_EQ(id.AsFloat(), 12.5);
    EXPECT_THROW(id.setAsString("abc"), rtl::EConvertError);
    data.setAsString("");
    EXPECT_TRUE(data.IsNull());
    data.setAsString("05/03/2024");
    EXPECT_EQ(data.AsDateTime(), rtl::EncodeDate(2024, 3, 5));
    // Empty text becomes null in a text field just as in the date field above.
    desc.setAsString("");
    EXPECT_TRUE(desc.IsNull());
    desc.setValue(rtl::Variant(7));
    EXPECT_EQ(desc.AsString(), "7");
    desc.setReadOnly(true);
    EXPECT_THROW(desc.setAsString("y"), db::EDatabaseError);
    desc.setReadOnly(false);
    desc.setAsString("ALFA");

    // Old and new values while editing; blobs carry a modified flag.
    EXPECT_EQ(desc.OldValue().toString(), "ALFA");
    // The id shows the difference between the two: 1 from before the edit and 12.5 from the
    // buffer. For the description both would be ALFA by now.
    EXPECT_EQ(id.OldValue().toDouble(), 1.0);
    EXPECT_EQ(id.NewValue().toDouble(), 12.5);
    db::Field& arq = q->FieldByName("arquivo");
    EXPECT_FALSE(arq.Modified());
    arq.setAsBlob(std::string("%PDF", 4));
    EXPECT_TRUE(arq.Modified());
    q->Cancel();
    EXPECT_FALSE(arq.Modified());
    EXPECT_EQ(id.AsFloat(), 1.0);

    desc.setDisplayFormat("x");
    // The pattern is written with a comma for groups and a point for decimals, but the output uses
    // a decimal comma: 1 gives 1,00.
    id.setDisplayFormat("##,###,##0.00");
    EXPECT_EQ(id.DisplayText(), "1,00");
    // Reopening gives fresh field settings but the same field objects.
    q->Close();
    // A closed query gives out no fields by name, although the references taken earlier can be
    // used again after the next Open.
    EXPECT_THROW(q->FieldByName("descricao"), db::EDatabaseError);
    q->Open();
    EXPECT_EQ(&q->FieldByName("descricao"), &desc);
    // A display format has to be set again after every opening.
    EXPECT_EQ(id.DisplayFormat(), "");
}

// The query gets neither cached updates nor an update object, in contrast to list(). Post is
// refused as well, because no edit could start.
TEST_F(QueryTest, ReadOnlyQueriesRefuseEditing)
{
    auto q = query("select * from vorda_pec.propriedade_rural");
    q->Open();
    EXPECT_THROW(q->Edit(), db::EDatabaseError);
    EXPECT_THROW(q->Insert(), db::EDatabaseError);
    EXPECT_THROW(q->Post(), db::EDatabaseError);
    auto closed = query("select 1 from dual");
    EXPECT_THROW(closed->Next(), db::EDatabaseError);
}

TEST_F(QueryTest, OpeningALargeResultReadsOnlyAScreenful)
{
    // Row i holds i * 1.5, so the last of the 100000 rows has 150000.
    conn->execScript(R"(
        CREATE TABLE vorda.grande (id INTEGER, nome VARCHAR2(40), valor NUMBER(12,2));
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
        INSERT INTO vorda.grande SELECT i, 'NOME ' || i, i * 1.5 FROM n;
    )");
    auto q = query("select * from vorda.grande order by id");
    q->Open();
    // Only a range is checked, from 31 to 100 rows, so the size of the first block can change
    // within it.
    EXPECT_LE(q->FetchedRowCount(), 100);
    EXPECT_GT(q->FetchedRowCount(), 30);
    EXPECT_FALSE(q->AllRowsFetched());
    // Rows and columns count from 0 here, while RecNo counts from 1: row 10 is the record with id
    // 11.
    EXPECT_EQ(q->RowValue(10, 1).toString(), "NOME 11");
    EXPECT_EQ(q->RecNo(), 1); // reading a row for the grid does not move the cursor
    int before = q->FetchedRowCount();
    EXPECT_EQ(q->FetchRows(50), 50);
    EXPECT_EQ(q->FetchedRowCount(), before + 50);
    q->MoveBy(500);
    EXPECT_EQ(q->FieldByName("id").AsInteger(), 501);
    // Moving from row 1 to 501 reads on about as far as needed, not to the end.
    EXPECT_LT(q->FetchedRowCount(), 2000);
    // Asking for the count reads all remaining rows, which is costly on a large result;
    // AllRowsFetched turns true afterwards.
    EXPECT_EQ(q->RecordCount(), 100000);
    EXPECT_TRUE(q->AllRowsFetched());
    q->Last();
    EXPECT_EQ(q->FieldByName("valor").AsFloat(), 150000.0);
}

// Keeps a copy of each event in order of arrival. has() is for steps that send several events
// whose order does not matter to the test.
struct Recorder : db::DataSetObserver {
    std::vector<db::DataSetEvent> events;
    void dataSetChanged(db::Query&, const db::DataSetEvent& e) override { events.push_back(e); }
    bool has(db::DataSetEvent::Kind k) const
    {
        for (auto& e : events)
            if (e.kind == k) return true;
        return false;
    }
};

TEST_F(QueryTest, ObserversHearWhatTheGridNeeds)
{
    auto q = list();
    // The recorder is declared after the query and would be destroyed first. The test therefore
    // destroys the query itself at the end, while the recorder can still be called.
    Recorder r;
    q->addObserver(&r);
    q->Open();
    ASSERT_EQ(r.events.size(), 1u); // the first rows come with Opened
    EXPECT_EQ(r.events[0].kind, db::DataSetEvent::Opened);
    r.events.clear();
    q->Next();
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.back().kind, db::DataSetEvent::Scrolled);
    // Event rows count from 0, so 1 is the second record.
    EXPECT_EQ(r.events.back().row, 1);

    r.events.clear();
    q->Edit();
    q->FieldByName("descricao").setAsString("B");
    EXPECT_TRUE(r.has(db::DataSetEvent::StateChanged));
    EXPECT_EQ(r.events.back().kind, db::DataSetEvent::FieldChanged);
    EXPECT_EQ(r.events.back().field, q->FieldByName("descricao").Index());
    EXPECT_EQ(q->RowValue(1, q->FieldByName("descricao").Index()).toString(), "B"); // edit buffer shows
    q->Post();
    EXPECT_TRUE(r.has(db::DataSetEvent::RowChanged));

    r.events.clear();
    q->Insert();
    EXPECT_EQ(r.events.front().kind, db::DataSetEvent::RowInserted);
    // The new row takes the index of the current one, BETA at 1, and pushes that down.
    EXPECT_EQ(r.events.front().row, 1);
    q->Cancel();
    // The observers were told of an inserted row, so cancelling it has to be announced as a
    // removal.
    EXPECT_TRUE(r.has(db::DataSetEvent::RowDeleted));

    r.events.clear();
    q->DisableControls();
    q->Next();
    q->Next();
    EXPECT_TRUE(r.events.empty());
    q->EnableControls();
    // The two silent moves are made up for by a single Reset.
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].kind, db::DataSetEvent::Reset);

    q->Close();
    EXPECT_TRUE(r.has(db::DataSetEvent::Closed));

    // Rows read on demand for a grid are announced with their range.
    conn->execScript("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                     "INSERT INTO vorda_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao) SELECT i, "
                     "30, 'P' || i FROM n");
    q->Open();
    r.events.clear();
    int before = q->FetchedRowCount();
    int got = q->FetchRows(20);
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].kind, db::DataSetEvent::RowsFetched);
    // The number of rows held before the call is also the zero-based index of the first new one.
    EXPECT_EQ(r.events[0].row, before);
    EXPECT_EQ(r.events[0].count, got);
    q->Close();
    r.events.clear();
    q.reset();
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].kind, db::DataSetEvent::Destroying);
}

// Stands for a view that moves the cursor when a row goes away.
struct MovesOnRemoval : db::DataSetObserver {
    std::vector<db::DataSetState> statesSeen;
    void dataSetChanged(db::Query& q, const db::DataSetEvent& e) override
    {
        if (e.kind != db::DataSetEvent::RowDeleted) return;
        // The state is noted before First(), whose move would post or cancel if the query were
        // still editing.
        statesSeen.push_back(q.State());
        q.First();
    }
};

TEST_F(QueryTest, ARowRemovalIsAnnouncedOutOfTheEditStates)
{
    auto q = list();
    MovesOnRemoval view;
    q->addObserver(&view);
    q->Open();
    // Reads the rows by index, so the cursor and the edit state stay untouched.
    auto ids = [&] {
        std::vector<int64_t> v;
        for (int r = 0; r < q->FetchedRowCount(); ++r) v.push_back(q->RowValue(r, 0).toInt64());
        return v;
    };
    using Ids = std::vector<int64_t>;

    q->Last();
    q->Insert();
    q->Cancel(); // the observer's move must not cancel a second time, on a real row
    EXPECT_EQ(ids(), (Ids{1, 2, 3}));

    q->Last();
    q->Insert();
    q->FieldByName("id_propriedade_rural").setAsInteger(4);
    q->Post();
    q->Delete();
    q->Insert();
    q->Cancel();
    EXPECT_EQ(ids(), (Ids{1, 2, 3}));

    q->setRecNo(2);
    q->Edit();
    q->FieldByName("descricao").setAsString("MUDADA");
    q->Delete(); // the observer's move must not try to post the edit of a row that is gone
    EXPECT_EQ(ids(), (Ids{1, 3}));
    // The expected list takes its length from the actual one, so this checks only that each state
    // is Browse. The next line fixes the number: two cancelled inserts and two deletes.
    EXPECT_EQ(view.statesSeen, std::vector<db::DataSetState>(view.statesSeen.size(), db::DataSetState::Browse));
    EXPECT_EQ(view.statesSeen.size(), 4u);
    // The view is destroyed before the query, so it has to be taken off first.
    q->removeObserver(&view);
}

// Stands for a bound control holding typed text until the dataset asks for it.
struct PendingText : db::DataSetObserver {
    std::string field, text;
    bool pending = false;
    // Counts the requests even when no text is pending, so the test can tell that none was sent.
    int asked = 0;
    void dataSetChanged(db::Query& q, const db::DataSetEvent& e) override
    {
        if (e.kind != db::DataSetEvent::UpdateRecord) return;
        ++asked;
        if (!pending) return;
        q.FieldByName(field).setAsString(text); // may throw: the post stops
        // Cleared only after the field took the text; a refused text stays pending.
        pending = false;
    }
};

TEST_F(QueryTest, PendingTextIsHandedOverBeforeThePost)
{
    auto q = list();
    PendingText ctl;
    ctl.field = "descricao";
    q->addObserver(&ctl);
    q->Open();
    std::string seen;
    // Notes what the field holds when BeforePost runs, which shows that the typed text arrived
    // ahead of it.
    q->BeforePost = [&](db::Query& d) { seen = d.FieldByName("descricao").AsString(); };

    struct Case {
        const char* name;
        std::function<void(db::Query&)> leave;
    };
    const Case cases[] = {
        {"Post", [](db::Query& d) { d.Post(); }},
        {"CheckBrowseMode", [](db::Query& d) { d.CheckBrowseMode(); }}, // typed text: a post, not a cancel
        {"Next", [](db::Query& d) { d.Next(); }},
        {"ApplyUpdates", [](db::Query& d) { d.ApplyUpdates(); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        q->First();
        q->Edit();
        // The query cannot know of the typed text yet. It has to ask its observers before deciding
        // between post and cancel, or the text would be lost.
        EXPECT_FALSE(q->Modified()) << c.name;
        // Each case types a different text, so a value left by the case before cannot pass.
        ctl.text = "TYPED " + std::to_string(++n);
        ctl.pending = true;
        seen.clear();
        c.leave(*q);
        EXPECT_EQ(q->State(), db::DataSetState::Browse) << c.name;
        EXPECT_EQ(seen, ctl.text) << c.name;
        // Row 0 is read by index because the Next case has moved the cursor on.
        EXPECT_EQ(q->RowValue(0, q->FieldByName("descricao").Index()).toString(), ctl.text) << c.name;
    }

    // Also while the controls are not redrawn.
    q->First();
    q->DisableControls();
    q->Edit();
    ctl.text = "DISABLED";
    ctl.pending = true;
    q->Post();
    q->EnableControls();
    EXPECT_EQ(seen, "DISABLED");

    // A text the field refuses stops the post before BeforePost, still in edit.
    auto r = query("select id_propriedade_rural, data from vorda_pec.propriedade_rural order by 1");
    r->setCachedUpdates(true);
    PendingText bad;
    bad.field = "data";
    r->addObserver(&bad);
    r->Open();
    bool before = false;
    r->BeforePost = [&](db::Query&) { before = true; };
    r->Edit();
    bad.text = "31/02/2024";
    bad.pending = true;
    EXPECT_THROW(r->Post(), rtl::EConvertError);
    EXPECT_FALSE(before);
    EXPECT_EQ(r->State(), db::DataSetState::Edit);
    // The impossible date throws out of Post itself, so the cursor stays on the record.
    EXPECT_EQ(r->RecNo(), 1);
    r->removeObserver(&bad);
    r->Cancel();

    // Only for a record being edited.
    const int asked = ctl.asked;
    // In browse state a direct request throws, while CheckBrowseMode returns quietly and asks
    // nobody.
    EXPECT_THROW(q->UpdateRecord(), db::EDatabaseError);
    q->CheckBrowseMode();
    EXPECT_EQ(ctl.asked, asked);
    q->removeObserver(&ctl);
}

} // namespace
