// The rules the tool's library applies for every front end (the tool, the
// editor's module, the C API), held against what the library does.
#include <gtest/gtest.h>

#include <functional>

#include "Database.h"
#include "DeleteCascade.h"
#include "SaveEffects.h"
#include "Fixture.h"

namespace {

using chanbase_cli::Database;
using chanbase_cli::EffectsOfSave;
using chanbase_cli::SaveEffects;
using namespace chanbase_test;

// The prediction is what the edit report, check and the editor tell before
// a save; the save itself must bear each count out.
TEST(SaveEffects, ThePredictionIsWhatTheSaveDoes) {
  // Each change adds to the small database, whose transponders fill slots 0 to 3 and programs 0 to
  // 5, so 4 and 6 are the first free ones. Satellite 9 and transponder 99 do not exist in it. The
  // expected counts stand in the order tpsDropped, progsDropped, progsLeftOut.
  const struct {
    const char* what;
    std::function<void(DbImage&)> change;
    SaveEffects expected;
  } cases[] = {
      {"a clean database", [](DbImage&) {}, {0, 0, 0}},
      {"a transponder of no satellite",
       [](DbImage& db) { db.SetTP(4, MakeTP(9, 1)); }, {1, 0, 0}},
      {"a program of no satellite",
       [](DbImage& db) { db.SetProg(6, MakeProg("Lost", 9, 0, 1, 6, 1)); },
       {0, 1, 0}},
      {"a program of no transponder",
       [](DbImage& db) { db.SetProg(6, MakeProg("Lost", 0, 99, 1, 6, 1)); },
       {0, 1, 0}},
      {"a program on a transponder that goes itself",
       [](DbImage& db) {
         // Satellite 0 exists and so does transponder 4 when the file is loaded; the program goes
         // because its transponder does. A count that looked at the loaded lists alone would miss
         // it.
         db.SetTP(4, MakeTP(9, 1));
         db.SetProg(6, MakeProg("Lost", 0, 4, 1, 6, 1));
       },
       {1, 1, 0}},
      {"a program on the transponder of another satellite",
       [](DbImage& db) { db.SetProg(6, MakeProg("Astray", 1, 0, 1, 6, 1)); },
       {0, 0, 0}},
      {"programs of types the file does not hold",
       [](DbImage& db) {
         db.SetProg(6, MakeProg("Zero", 0, 0, 0, 6, 1));
         db.SetProg(7, MakeProg("Three", 0, 0, 3, 7, 1));
       },
       {0, 0, 2}},
      {"a dropped program of such a type counts as dropped",
       [](DbImage& db) { db.SetProg(6, MakeProg("Both", 9, 0, 3, 6, 1)); },
       {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    DbImage image = SmallDatabase();
    c.change(image);
    Database db;
    ASSERT_EQ(RESULT_OK, db.Load(WriteImage(dir, "f", image)));
    const SaveEffects e = EffectsOfSave(db);
    EXPECT_EQ(c.expected.tpsDropped, e.tpsDropped);
    EXPECT_EQ(c.expected.progsDropped, e.progsDropped);
    EXPECT_EQ(c.expected.progsLeftOut, e.progsLeftOut);

    // Prediction and sizes are taken before the save, because saving also removes the dropped
    // records from the loaded database.
    const std::size_t tps = db.tps().size(), progs = db.progs().size();
    ASSERT_EQ(RESULT_OK, SaveDBToFile(dir.File("saved").c_str()));
    // SaveDBToFile works on the library's own state, so db has to read it again before its lists
    // are compared.
    db.Refresh();
    EXPECT_EQ(tps - e.tpsDropped, db.tps().size());
    EXPECT_EQ(progs - e.progsDropped, db.progs().size());
    Database saved;
    ASSERT_EQ(RESULT_OK, saved.Load(dir.File("saved")));
    EXPECT_EQ(tps - e.tpsDropped, saved.tps().size());
    // Programs left out stay in memory but are missing from the file, so they are subtracted here
    // and not above. With types 0 and 3 added, 8 programs stay loaded and 6 are read back.
    EXPECT_EQ(progs - e.progsDropped - e.progsLeftOut, saved.progs().size());
    // A second save would have nothing more to drop or leave out.
    EXPECT_EQ(0u, EffectsOfSave(saved).tpsDropped +
                      EffectsOfSave(saved).progsDropped +
                      EffectsOfSave(saved).progsLeftOut);
  }
}

TEST(DeleteCascade, TakesWhatHangsOnTheOwnerAndNothingElse) {
  TempDir dir;
  const std::string file = WriteImage(dir, "f", SmallDatabase());
  Database db;
  ASSERT_EQ(RESULT_OK, db.Load(file));
  // A selection left behind by an earlier edit stays out of the delete.
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_SAT, 2));
  // Satellite 2 is still selected at this point; a delete that took the whole selection would
  // remove it along with 0.
  ASSERT_EQ(RESULT_OK, chanbase_cli::DeleteSatellite(0));
  db.Refresh();
  ASSERT_EQ(2u, db.sats().size());
  // Node IDs survive the delete while positions close up: ID 1 now stands at index 0.
  EXPECT_EQ(1, db.sats()[0].NodeID);
  EXPECT_EQ(2, db.sats()[1].NodeID);
  for (const TPNodeParam& t : db.tps()) EXPECT_NE(0, t.SatNodeID);
  EXPECT_EQ(3u, db.progs().size());  // Four, Five, Six
  // Had a transponder or program of satellite 0 been left behind, the next save would drop it and
  // the sum would not be 0.
  EXPECT_EQ(0u, EffectsOfSave(db).tpsDropped + EffectsOfSave(db).progsDropped);

  ASSERT_EQ(RESULT_OK, db.Load(file));
  ASSERT_EQ(RESULT_OK, SelectNode(LIST_TP, 0));
  ASSERT_EQ(RESULT_OK, chanbase_cli::DeleteTransponder(1));
  db.Refresh();
  ASSERT_EQ(3u, db.tps().size());
  // TPIndex turns a node ID into a position, -1 when there is none. ID 0, selected before the
  // delete, must still be found.
  EXPECT_EQ(-1, db.TPIndex(1));
  EXPECT_EQ(0, db.TPIndex(0));
  EXPECT_EQ(4u, db.progs().size());  // Two and Three went with it
  EXPECT_EQ(3u, db.sats().size());
}

}  // namespace
