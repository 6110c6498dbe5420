// Temporary entry point; replaced by the console menu.
int main() { return 0; }
