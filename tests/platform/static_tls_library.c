/* A library whose thread-local block is meant to be placed at each thread's
   start: far larger than the room the program loader keeps for libraries
   opened later, so its load is refused for want of that room, though no
   memory ran out. */
__attribute__((tls_model("initial-exec"))) __thread char kova_static_tls_block[4 << 20];

char *kova_static_tls_block_address(void) { return kova_static_tls_block; }
