// ddsim: a stand-in for the static-data service, for the demo and tests.
//
//   ddsim --root=DIR [--port=PORT] [--ca-out=FILE] [--self-signed] [--status=CODE]
//         [--body=TEXT] [--info-file=PATH]
//
// Serves the files under DIR over HTTPS on 127.0.0.1 until SIGINT or SIGTERM. --ca-out writes the
// test authority's certificate, for clients to trust through SSL_CERT_FILE.
#include <signal.h>

#include <iostream>
#include <map>
#include <string>

#include "static_data_simulator.hpp"

namespace {

const char* const kUsage =
    "usage: ddsim --root=DIR [--port=PORT] [--ca-out=FILE] [--self-signed] [--status=CODE]\n"
    "             [--body=TEXT] [--info-file=PATH]\n";

std::map<std::string, std::string> parseOptions(int argc, char** argv) {
  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with("--")) throw std::invalid_argument("unexpected argument " + arg);
    auto equals = arg.find('=');
    options[arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2)] =
        equals == std::string::npos ? "" : arg.substr(equals + 1);
  }
  return options;
}

int run(int argc, char** argv) {
  auto options = parseOptions(argc, argv);
  if (!options.contains("root")) throw std::invalid_argument("no --root given");

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  varlo::sim::StaticDataSimulator::Options settings;
  settings.root = options["root"];
  settings.port = options.contains("port") ? std::stoi(options["port"]) : 0;
  settings.selfSigned = options.contains("self-signed");
  varlo::sim::StaticDataSimulator simulator(settings);
  if (options.contains("status")) simulator.setStatus(std::stoi(options["status"]));
  if (options.contains("body")) simulator.setBody(options["body"]);
  if (options.contains("ca-out")) {
    varlo::sim::writeFileAtomically(options["ca-out"], simulator.authorityPem());
  }

  std::cout << "ddsim serving " << simulator.baseUrl() << std::endl;
  if (options.contains("info-file")) {
    varlo::sim::writeFileAtomically(options["info-file"],
                                    "port=" + std::to_string(simulator.port()) + "\n");
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "ddsim: " << error.what() << "\n" << kUsage;
    return 2;
  }
}
