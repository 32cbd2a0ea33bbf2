/* A library no process has room for: its zero-filled part is as large as
   the whole address space, so the program loader fails to map it as it does
   a library when memory is short. A test puts it in place of the windowing
   library. */
__attribute__((used)) static char whole_address_space[1ULL << 47];

int kova_unmappable_library_touch(void) { return whole_address_space[0]; }
