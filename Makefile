# Thin wrapper over CMake: `make run` starts the program, `make test` runs every test.
BUILD ?= build
# The program alone, without tests and benchmarks, for make install and make deb.
RELEASE_BUILD ?= build-release
PREFIX ?= /usr/local
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZERS = fuzz_key_decoder fuzz_settings_loader fuzz_alias_builder fuzz_dos_path fuzz_formatter fuzz_viewer fuzz_utf8 \
	fuzz_page_renderer
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp

.PHONY: all build run test test-sanitize fuzz deps build-deps release bench install deb clean

all: build

deps:
	@./scripts/install-deps.sh build test

build-deps:
	@./scripts/install-deps.sh build

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/tavrel

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Every fuzzer for FUZZ_SECONDS (clang with libFuzzer).
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZERS)
	@$(SANITIZER_ENV) ./scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

release: build-deps
	@cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target tavrel

# The program (stripped), its manual page and the README under PREFIX, staged under
# DESTDIR when given.
install: release
	@DESTDIR=$(DESTDIR) cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

# A Debian package of the same, in $(RELEASE_BUILD).
deb: release
	@cd $(RELEASE_BUILD) && cpack -G DEB

bench: build
	@./bench/compare.sh

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
