# Sourced by the benchmark scripts: one table row from interleaved measurements.
# shellcheck shell=bash

# pair_row NAME DECIMALS < lines of "ours anchor", one line per interleaved pair: prints
# "ROW<TAB>NAME<TAB>median ours<TAB>median anchor<TAB>pairs<TAB>spread<TAB>ratio", where ratio is the median
# of the pairs' own ratios and spread their middle half (25th to 75th percentile): how far one pair strays
# from it. The pairs' median keeps what interleaving is for: a burst of load that slows both sides of a
# pair leaves its ratio alone, while it moves either side's own median.
pair_row() {
  awk -v name="$1" -v decimals="$2" '
    function sorted_quantile(values, n, q,    position, low) {
      position = 1 + q * (n - 1); low = int(position)
      return low >= n ? values[n] : values[low] + (position - low) * (values[low + 1] - values[low])
    }
    function quantile(source, n, q,    i, j, value, copy) {
      for (i = 1; i <= n; i++) { # insertion sort: a few dozen values, and mawk has no asort
        value = source[i]
        for (j = i - 1; j >= 1 && copy[j] > value; j--) copy[j + 1] = copy[j]
        copy[j + 1] = value
      }
      return sorted_quantile(copy, n, q)
    }
    NF >= 2 && $2 > 0 { n++; ours[n] = $1; anchor[n] = $2; ratio[n] = $1 / $2 }
    END {
      if (n == 0) exit 1
      format = "ROW\t%s\t%." decimals "f\t%." decimals "f\t%d\t%.2f-%.2f\t%.4g\n"
      printf format, name, quantile(ours, n, 0.5), quantile(anchor, n, 0.5), n, quantile(ratio, n, 0.25),
        quantile(ratio, n, 0.75), quantile(ratio, n, 0.5)
    }'
}
