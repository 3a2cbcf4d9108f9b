# The game from its rules alone, solved by plain search with a memo: judges the window's puzzles.
namespace eval brute {
    variable memo
    array set memo {}
}
proc brute::prime {x} {
    if {$x < 2} {return 0}
    for {set d 2} {$d * $d <= $x} {incr d} { if {$x % $d == 0} {return 0} }
    return 1
}
proc brute::dead {n x} { expr {[prime $x] && 2 * $x > $n} }
# Legal moves after the numbers in `mask` (bit k: k played), `last` the last one (0: none).
proc brute::legal {n mask last} {
    set free {}
    for {set k 1} {$k <= $n} {incr k} { if {!(($mask >> $k) & 1)} {lappend free $k} }
    if {$last == 0} {
        return [lmap k $free {expr {$k % 2 == 0 ? $k : [continue]}}]
    }
    if {$last == 1} {
        set deads [lmap k $free {expr {[dead $n $k] ? $k : [continue]}}]
        if {[llength $deads]} {return $deads}
        return $free
    }
    set out {}
    foreach k $free {
        if {$k == 1} {lappend out 1; continue}
        if {[dead $n $k]} continue
        if {$k % $last == 0 || $last % $k == 0} {lappend out $k}
    }
    return $out
}
proc brute::wins {n mask last} {
    variable memo
    set key $n,$mask,$last
    if {[info exists memo($key)]} {return $memo($key)}
    set w 0
    foreach k [legal $n $mask $last] {
        if {![wins $n [expr {$mask | (1 << $k)}] $k]} {set w 1; break}
    }
    set memo($key) $w
    return $w
}
proc brute::winning {n mask last} {
    set out {}
    foreach k [legal $n $mask $last] {
        if {![wins $n [expr {$mask | (1 << $k)}] $k]} {lappend out $k}
    }
    return $out
}
