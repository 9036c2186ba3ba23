#include "app/app.h"

int main(int, char**) { return app_main(); }
