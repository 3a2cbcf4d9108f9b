# Drives running copies of the game through Tk's send (run by wish on their display) for
# bench/record_faults.sh: argv is the case, then the copies' send names.
set case [lindex $argv 0]
set apps [lrange $argv 1 end]
proc g {app script} { send $app $script }
proc settle {ms} { after $ms {set ::tick 1}; vwait ::tick }
proc wait_for {script {ms 20000}} {
    set end [expr {[clock milliseconds] + $ms}]
    while {![uplevel 1 [list expr $script]]} {
        if {[clock milliseconds] > $end} { return 0 }
        settle 20
    }
    return 1
}
proc played {app} {
    g $app {
        set n 0
        foreach b [winfo children .main.grid.board] {
            if {[string match *Played* [$b cget -style]]} { incr n }
        }
        set n
    }
}
# The open message box of a copy, or "".
proc box {app} {
    g $app {
        proc ::record_box {w} {
            foreach c [winfo children $w] {
                if {[winfo name $c] eq "__tk__messagebox"} { return $c }
                set found [::record_box $c]
                if {$found ne ""} { return $found }
            }
            return ""
        }
        ::record_box .
    }
}
proc answer {app button {at ""}} {
    if {![wait_for {[box $app] ne ""}]} { puts "no message box in $app"; exit 1 }
    set b [box $app].$button
    if {$at eq ""} { g $app [list $b invoke]; return }
    g $app [list after [expr {max(0, $at - [clock milliseconds])}] [list $b invoke]]
}
proc enabled {app button} { g $app [list .main.actions.$button instate !disabled] }
proc new_game {app} {
    g $app {after 0 {.main.actions.new_game invoke}}
    wait_for {[enabled $app resign]}
}
# A game played to its end quickly: the human plays 1 as soon as it can, then whatever it may
# (beginner mode lights the numbers up); the computer wins it, mostly at its first answer to 1.
# Returns once the last move is shown.
proc lose_quickly {app} {
    g $app {set ::tolvane::beginner_mode_var 1}
    new_game $app
    while {![enabled $app new_game]} {
        if {[enabled $app hint]} {
            set before [played $app]
            g $app {
                set pick ""
                foreach b [winfo children .main.grid.board] {
                    if {[string match *Playable* [$b cget -style]]} {
                        if {[winfo name $b] eq "n1" || $pick eq ""} { set pick $b }
                    }
                }
                if {$pick ne ""} { $pick invoke }
            }
            wait_for {[played $app] > $before}
        }
        settle 20
    }
}

foreach app $apps { wait_for {[lsearch -exact [winfo interps] $app] >= 0} }
settle 1500
switch $case {
    copies {
        # Both copies resign at the same instant, 10 times.
        foreach app $apps { new_game $app }
        for {set round 0} {$round < 10} {incr round} {
            foreach app $apps { g $app {after 0 {.main.actions.resign invoke}} }
            set at [expr {[clock milliseconds] + 400}]
            foreach app $apps { answer $app yes $at }
            settle 500
            foreach app $apps { answer $app no }
            foreach app $apps { new_game $app }
        }
        puts "resigned: 10 each"
    }
    new_game {
        # "New game" 200 ms after the computer's winning move, before the result is shown.
        set app [lindex $apps 0]
        for {set round 0} {$round < 6} {incr round} {
            lose_quickly $app
            settle 200
            g $app {after 0 {.main.actions.new_game invoke}}
            settle 300
            # The new game is resigned at once: it is counted too.
            g $app {after 0 {.main.actions.resign invoke}}
            answer $app yes
            answer $app no
        }
        puts "games ended: 12"
    }
    one_game {
        # One game lost quickly; the caller acts on the copy 200 ms later.
        lose_quickly [lindex $apps 0]
        puts "lost at [clock milliseconds]"
    }
}
exit 0
