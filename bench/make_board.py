#!/usr/bin/env python3
# make_board.py FILE GRID ENTRIES: a valid board file in the store's layout with ENTRIES
# entries, for the bench scripts that need a large store written fast.
import sys

path, grid, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "w") as f:
    f.write('{\n  "grid_size": %d,\n  "sequences": {' % grid)
    for i in range(n):
        f.write('%s\n    "%d-%d": {\n      "outcome": "win",\n      "confidence": 0.5,\n'
                '      "depth_analyzed": 0,\n      "timestamp": 1766000000.5\n    }'
                % ("," if i else "", 2 + 2 * (i % 10), 100 + i))
    f.write('\n  },\n  "total_sequences": %d\n}' % n)
