# make test: install what is missing, build under the sanitizers with warnings as errors, run
# every test (the fuzz targets' corpora and regressions replayed among them), then the suites
# that need the client without the sanitizers in a build of just what they need, and a short
# fuzz run.
# make unsanitized: only those suites, in build-unsanitized/.
# make release: the client alone as users run it, optimized and without sanitizers, in
# build-release-client/.
# make install [PREFIX=dir]: that client installed into dir/bin (default /usr/local).
# make fuzz-long FUZZ_SECONDS=N [FUZZ_JOBS=J]: every fuzz target for N seconds, J at a time.
# make demo: the client against the bundled fake server.
# make format: lays the sources out by .clang-format; make test checks that they are.
# make shell: the interactive shell against the bundled fake server, on the demo's data.

PACKAGES := cmake g++ make pkg-config libgrpc++-dev libprotobuf-dev protobuf-compiler \
  protobuf-compiler-grpc libflatbuffers-dev flatbuffers-compiler libzstd-dev liblz4-dev \
  libtomlplusplus-dev libssl-dev libboost-dev libicu-dev libfmt-dev libgtest-dev \
  libgmock-dev libbenchmark-dev clang-16 libclang-rt-16-dev clang-format-16

JOBS := $(shell nproc)
BUILD := build
FUZZ_BUILD := build-fuzz
RELEASE_BUILD := build-release
UNSANITIZED_BUILD := build-unsanitized
RELEASE_CLIENT_BUILD := build-release-client
PREFIX := /usr/local
FUZZ_RUNS := 50000
FUZZ_SECONDS := 600
FUZZ_JOBS := 1
CLANG_FORMAT := clang-format-16
FORMATTED = $(shell git ls-files 'src/*.h' 'src/*.cc' 'tests/*.h' 'tests/*.cc' 'fuzz/*.cc' \
  'bench/*.cc' 'tools/*.h' 'tools/*.cc')

.PHONY: all deps build test unit unsanitized release install fuzz fuzz-build fuzz-long demo shell \
  bench clean format format-check

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null; \
	fi

# The sanitized build with warnings as errors, of make build and of the demo.
CONFIGURE_BUILD = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVELMORAN_SANITIZE=ON -DVELMORAN_WERROR=ON

build: deps
	@$(CONFIGURE_BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

unit: build
	@cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# The client as users run it, with the fake server, the end-to-end program of those suites and
# the library it preloads; their tests carry the label "unsanitized".
unsanitized: deps
	@cmake -S . -B $(UNSANITIZED_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMORAN_SANITIZE=OFF \
	  -DVELMORAN_WERROR=ON >/dev/null
	@cmake --build $(UNSANITIZED_BUILD) -j $(JOBS) --target velmoran_e2e_unsanitized_test
	@cd $(UNSANITIZED_BUILD) && ctest --output-on-failure -j $(JOBS) -L unsanitized

# The client alone: no tests, benchmarks or fake server are configured, and only it is built.
release: deps
	@cmake -S . -B $(RELEASE_CLIENT_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMORAN_SANITIZE=OFF \
	  -DVELMORAN_TESTS=OFF -DVELMORAN_WERROR=ON >/dev/null
	@cmake --build $(RELEASE_CLIENT_BUILD) -j $(JOBS) --target velmoran-client

install: release
	@cmake --install $(RELEASE_CLIENT_BUILD) --prefix $(PREFIX)

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DVELMORAN_FUZZ=ON -DVELMORAN_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@fuzz/run.sh $(FUZZ_BUILD) smoke $(FUZZ_RUNS) $(JOBS)

fuzz-long: fuzz-build
	@fuzz/run.sh $(FUZZ_BUILD) long $(FUZZ_SECONDS) $(FUZZ_JOBS)

format: deps
	@$(CLANG_FORMAT) -i $(FORMATTED)

# clang-format cannot break a raw string, so the line limit is checked on its own.
format-check: deps
	@$(CLANG_FORMAT) --dry-run --Werror $(FORMATTED)
	@! LC_ALL=C.UTF-8 grep -nP '^.{101,}' $(FORMATTED) || { echo "lines past 100 columns" >&2; exit 1; }

test: format-check unit unsanitized fuzz

# The demo and the shell build only the two programs they run, in $(BUILD) configured as
# `make build` configures it, and show the build's output only when it fails: their own output
# comes first.
DEMO_PROGRAMS := velmoran-client velmoran-fake-server

demo shell: deps
	@tools/demo/quietly.sh $(CONFIGURE_BUILD)
	@tools/demo/quietly.sh cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_PROGRAMS)
	@tools/demo/run.sh $(BUILD) $(filter shell,$@)

bench: deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DVELMORAN_TESTS=OFF -DVELMORAN_BENCH=ON >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)
	@bench/run.sh $(RELEASE_BUILD)
	@bench/vs_psql.sh $(RELEASE_BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(UNSANITIZED_BUILD) $(RELEASE_CLIENT_BUILD)
