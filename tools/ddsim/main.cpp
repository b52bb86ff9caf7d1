// ddsim: a stand-in for the static-data service, for the demo and tests.
//
//   ddsim --root=DIR [--port=PORT] [--ca-out=FILE] [--self-signed] [--status=CODE]
//         [--body=TEXT] [--info-file=PATH]
//
// Serves the files under DIR over HTTPS on 127.0.0.1 until SIGINT or SIGTERM. --ca-out writes the
// test authority's certificate, for clients to trust through SSL_CERT_FILE.
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "program.hpp"
#include "static_data_simulator.hpp"

namespace {

const char* const kUsage =
    "usage: ddsim --root=DIR [--port=PORT] [--ca-out=FILE] [--self-signed] [--status=CODE]\n"
    "             [--body=TEXT] [--info-file=PATH]\n";

void serve(varlo::sim::Options options, const std::function<void()>& waitForStop) {
  if (!options.contains("root")) throw std::invalid_argument("no --root given");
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
  waitForStop();
}

}  // namespace

int main(int argc, char** argv) {
  return varlo::sim::runUntilStopped("ddsim", kUsage,
                                     [&](const std::function<void()>& waitForStop) {
                                       serve(varlo::sim::parseOptions(argc, argv), waitForStop);
                                     });
}
