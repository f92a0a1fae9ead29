// Links the whole shell core and nothing else (see CMakeLists.txt); it is built, never run.
int main() { return 0; }
