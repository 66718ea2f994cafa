# Two commands for a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Sanitizer reports end the test that caused them.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
                UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# No test reaches a printer of the machine: CUPS is a server that is not
# there, unless a test starts its own.
TEST_ENV = CUPS_SERVER=/nonexistent/cups.sock

.PHONY: all compile compile-sanitize run test test-plain test-sanitize bench deps clean \
        format format-check lint

all: compile

deps:
	@tools/install-deps

compile:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

compile-sanitize:
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON \
	  -DSUITE_BENCH=OFF >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)

run: deps compile
	@$(BUILD_DIR)/cofferlok

# Every test twice: the ordinary build, then the sanitizer build.
test: deps format-check test-plain test-sanitize

# Each run gets a fresh TMPDIR that must be empty at its end (tools/run-ctest).
test-plain: compile
	@$(TEST_ENV) tools/run-ctest $(BUILD_DIR) --output-on-failure --timeout 300 -j $(JOBS)

test-sanitize: compile-sanitize
	@$(TEST_ENV) $(SANITIZER_ENV) tools/run-ctest $(SANITIZE_DIR) --output-on-failure --timeout 300 -j $(JOBS)

bench: deps compile
	@tools/run-bench $(BUILD_DIR)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

lint: compile
	@tools/install-deps clang-tidy
	@tools/run-lint $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
