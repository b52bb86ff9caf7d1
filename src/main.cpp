#include "varlo.hpp"

int main() {
  varlo::run();
}
