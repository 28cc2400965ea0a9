/* A host as a developer writes one against the installed package: checks
 * the file's header with the format header's helpers, loads the database,
 * prints what it holds and the first program's name, sorts the programs by
 * name and saves the result. */
#include <chanbase/Chanbase.h>
#include <chanbase/ChanbaseFormat.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int count(int32_t kind, void* record, int capacity) {
  int n = 0;
  while (n < capacity && GetNodeParamByVisibleIndex(kind, record, n) == RESULT_OK)
    ++n;
  return n;
}

/* The stored and the computed checksum, as the library checks them. */
static int print_checksum(const char* path) {
  FILE* f = fopen(path, "rb");
  uint8_t* image = malloc(CHANBASE_MIN_FILE_LENGTH);
  size_t got = 0;
  uint32_t length;
  if (f != NULL && image != NULL)
    got = fread(image, 1, CHANBASE_MIN_FILE_LENGTH, f);
  if (f != NULL) fclose(f);
  if (got != CHANBASE_MIN_FILE_LENGTH) {
    free(image);
    return 1;
  }
  length = ChanbaseLoadLE32(image + CHANBASE_PAYLOAD_LENGTH_OFFSET);
  printf("checksum stored 0x%04X, computed 0x%04X\n",
         (unsigned)ChanbaseLoadLE16(image + CHANBASE_CHECKSUM_OFFSET),
         (unsigned)ChanbaseChecksum(image + CHANBASE_HEADER_SIZE,
                                    length < CHANBASE_REGIONS_END
                                        ? length
                                        : CHANBASE_REGIONS_END));
  free(image);
  return 0;
}

int main(int argc, char** argv) {
  SatNodeParam sat;
  TPNodeParam tp;
  ProgNodeParam prog;
  int32_t rc;
  int i, programs;
  const char* end;
  if (argc != 3) {
    fprintf(stderr, "usage: host IN OUT\n");
    return 2;
  }
  if (print_checksum(argv[1]) != 0) {
    fprintf(stderr, "%s: shorter than a database\n", argv[1]);
    return 1;
  }
  rc = LoadDBFromFile(argv[1]);
  if (rc != RESULT_OK) {
    fprintf(stderr, "load %s: result %d\n", argv[1], (int)rc);
    return 1;
  }
  programs = count(LIST_PROG, &prog, CHANBASE_PROG_SLOT_COUNT);
  printf("%d satellites, %d transponders, %d programs\n",
         count(LIST_SAT, &sat, CHANBASE_SAT_SLOT_COUNT),
         count(LIST_TP, &tp, CHANBASE_TP_SLOT_COUNT), programs);
  if (GetNodeParamByVisibleIndex(LIST_PROG, &prog, 0) != RESULT_OK) return 1;
  end = memchr(prog.Name, 0, sizeof prog.Name);
  printf("first program: %.*s\n",
         end ? (int)(end - prog.Name) : (int)sizeof prog.Name, prog.Name);
  for (i = 0; i < programs; ++i) {
    if (GetNodeParamByVisibleIndex(LIST_PROG, &prog, i) != RESULT_OK ||
        SelectNode(LIST_PROG, prog.NodeID) != RESULT_OK)
      return 1;
  }
  if (SortSelected(LIST_PROG, SORT_BY_NAME) != RESULT_OK) return 1;
  rc = SaveDBToFile(argv[2]);
  if (rc != RESULT_OK) {
    fprintf(stderr, "save %s: result %d\n", argv[2], (int)rc);
    return 1;
  }
  return 0;
}
