// CDBManagement: the one database of the library. It owns the three lists
// and the image of the last file loaded, and dispatches every operation to
// the list that the caller's list kind names (any kind but 0, 1, 2 gets 5
// and touches nothing).
#ifndef CHANBASE_DBMANAGEMENT_H_
#define CHANBASE_DBMANAGEMENT_H_

#include <cstdint>

#include "Proglist.h"
#include "Satlist.h"
#include "Tplist.h"

namespace chanbase {

class CDBManagement {
 public:
  CDBManagement();
  ~CDBManagement();

  CDBManagement(const CDBManagement&) = delete;
  CDBManagement& operator=(const CDBManagement&) = delete;

  // Reads the file at path: 0; 1 when it cannot be opened (or path is
  // null); 3 when memory runs out, the file is not read whole or breaks the
  // format's limits; 4 when the checksum does not match. Any result but 0
  // leaves image, lengths, trailer flags and lists exactly as they were.
  int32_t LoadDBFromFile(const char* path);
#ifdef CHANBASE_TEST_HOOKS
  // The same load of a file's bytes, without the file system: a fuzzer
  // needs no file per input then.
  int32_t LoadDBFromMemoryForTesting(const uint8_t* data, int32_t length);
#endif

  // Consolidates the lists (always, first), then writes the image with the
  // lists' records to path, replacing any file there atomically: 0; 5 with
  // no image held, or when a write, flush or sync falls short; 1 when the
  // file cannot be created or put in place (or path is null). On failure a
  // file already at path is left as it was.
  int32_t SaveDBToFile(const char* path);

  // What a save does before it writes, without the file system: consolidates
  // the lists (always, first), then rewrites the image's regions and header
  // from them. 0, or 5 with no image held.
  int32_t PrepareSaveImage();

  // The image held since the last load, as a save would write it once
  // PrepareSaveImage or SaveDBToFile has run; null with none held.
  const uint8_t* ImageForTesting() const { return m_pImage; }
  int32_t FileLengthForTesting() const { return m_nFileLength; }

  // The reads a host makes most, inline down to the copy. A list without
  // an index has no tables and no nodes: its reads find nothing, as
  // WithList's refusal would, without that test.
  int32_t GetNodeParamByNodeID(int32_t kind, void* record, int32_t nodeId) {
    if (kind == LIST_PROG)
      return m_ProgList.GetNodeParamByNodeID(record, nodeId);
    return WithList(kind, [&](auto& list) {
      return list.GetNodeParamByNodeID(record, nodeId);
    });
  }
  int32_t GetNodeParamByVisibleIndex(int32_t kind, void* record,
                                     int32_t index) {
    if (kind == LIST_PROG)
      return m_ProgList.GetNodeParamByVisibleIndex(record, index);
    return WithList(kind, [&](auto& list) {
      return list.GetNodeParamByVisibleIndex(record, index);
    });
  }
  int32_t SelectNode(int32_t kind, int32_t nodeId);
  int32_t UnSelectAllNodes(int32_t kind);
  int32_t DeleteSelectedNodes(int32_t kind);
  int32_t DeleteNodesOfSat(int32_t kind, uint8_t satNodeId);
  int32_t DeleteNodesOfTP(int32_t kind, int32_t tpNodeId);
  int32_t UpdateNodeParam(int32_t kind, void* record);
  int32_t AddNode(int32_t kind, void* record);
  int32_t MoveSelectedNodesToPositionByID(int32_t kind, int32_t nodeId);
  int32_t MoveSelectedNodesToPositionByVisibleIndex(int32_t kind,
                                                    int32_t index);
  int32_t SortSelected(int32_t kind, int32_t sortKey);

  // The program list, for looking at what a load read (trailer flags).
  const CProgList& ProgramsForTesting() const { return m_ProgList; }

 private:
  // Brings the lists into the shape the file needs: used records first,
  // references rewritten to the positions of the records they name, records
  // whose reference names no used record dropped, node IDs = positions.
  void ConsolidateForSave();
  // The load once the file's bytes are read: takes image, from AllocBytes,
  // over (the held one on success; freed otherwise).
  int32_t LoadImage(uint8_t* image, int32_t length);
  // Writes the lists into the image's regions and rewrites its header.
  void RewriteImage();

  // Calls f with the list that kind names, or returns 5.
  template <class F>
  int32_t WithList(int32_t kind, F&& f) {
    // A list whose index could not be allocated at start-up serves nothing.
    // Programs first: most calls are theirs.
    if (kind == LIST_PROG)
      return m_ProgList.HasIndex() ? f(m_ProgList) : RESULT_FAILED;
    switch (kind) {
      case LIST_SAT:
        return m_SatList.HasIndex() ? f(m_SatList) : RESULT_FAILED;
      case LIST_TP:
        return m_TPList.HasIndex() ? f(m_TPList) : RESULT_FAILED;
      default:
        return RESULT_FAILED;
    }
  }

  CSatList m_SatList;
  CTPList m_TPList;
  CProgList m_ProgList;
  uint8_t* m_pImage;  // the last file loaded, whole; null until a load
  int32_t m_nPayloadLength;
  int32_t m_nFileLength;
};

}  // namespace chanbase

#endif  // CHANBASE_DBMANAGEMENT_H_
