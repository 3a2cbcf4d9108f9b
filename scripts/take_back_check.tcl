# Drives a running game from outside through Tk's send (run by wish on the game's display):
# taking back at the start, mid-game, three times in a row, while the computer thinks, and just
# before its answer reaches the window. Prints PASS/FAIL lines; exits 1 on any failure.
set app tolvane-u
set failures 0
proc g {script} { global app; send $app $script }
proc check {name ok {detail ""}} {
    global failures
    if {$ok} { puts "PASS $name $detail" } else { puts "FAIL $name $detail"; incr failures }
}
proc played {} {
    g {
        set n {}
        foreach b [winfo children .main.grid.board] {
            if {[string match *Played* [$b cget -style]]} { lappend n [string range [winfo name $b] 1 end] }
        }
        lsort -integer $n
    }
}
proc count {} { llength [played] }
proc wait_for {script {ms 15000}} {
    set end [expr {[clock milliseconds] + $ms}]
    while {![uplevel 1 [list expr $script]]} {
        if {[clock milliseconds] > $end} { return 0 }
        after 50 {set ::tick 1}; vwait ::tick
    }
    return 1
}
proc settle {ms} { after $ms {set ::tick 1}; vwait ::tick }
# A number the human may play now (beginner mode lights them up): the largest, never 1, which
# would end the game.
proc human_move {} {
    set m [g {
        set m ""
        foreach b [winfo children .main.grid.board] {
            if {[string match *Playable* [$b cget -style]] && [winfo name $b] ne "n1"} { set m $b }
        }
        set m
    }]
    g [list $m invoke]
    return $m
}
proc round {} {
    set before [count]
    human_move
    wait_for {[count] == $before + 2 && [g {.main.actions.take_back instate !disabled}]}
}
# The take-back command itself, as if its button were enabled.
proc take_back_anyway {} { g {uplevel #0 [.main.actions.take_back cget -command]} }

wait_for {[lsearch [winfo interps] $app] >= 0} 20000
g {set ::tolvane::beginner_mode_var 1}
g {.main.actions.new_game invoke}
# The first game of a run is the computer's to open.
check "computer opens" [wait_for {[count] == 1 && [g {.main.actions.hint instate !disabled}]}]
set start [played]

# At the start there is nothing of the human's to take back.
check "start: button disabled" [g {.main.actions.take_back instate disabled}]
take_back_anyway
check "start: refused" [expr {[played] eq $start}] [played]

# Mid-game: the human's move and the reply go.
check "mid-game: round played" [round]
g {.main.actions.take_back invoke}
settle 300
check "mid-game: back to the opening" [expr {[played] eq $start}] [played]

# Three times in a row.
set ok 1
foreach i {1 2 3} { set ok [expr {$ok && [round]}] }
check "three rounds played" $ok [played]
foreach left {5 3 1} {
    g {.main.actions.take_back invoke}
    settle 200
    check "take back to $left moves" [expr {[count] == $left}] [played]
}
check "three in a row: the opening again" [expr {[played] eq $start}]

# The thinking line is drawn by an `update` just before the computer's worker starts; a trace
# on its end runs code at that moment, inside the game.
g {
    proc ::probe_arm {script} {
        set ::probe_script $script
        trace add execution update leave ::probe_fire
    }
    proc ::probe_fire {args} {
        if {![string match "*thinking*" [.main.turn cget -text]] &&
            ![string match "*réfléchit*" [.main.turn cget -text]]} return
        trace remove execution update leave ::probe_fire
        uplevel #0 $::probe_script
    }
    proc ::played_now {} {
        set n 0
        foreach b [winfo children .main.grid.board] {
            if {[string match *Played* [$b cget -style]]} { incr n }
        }
        return $n
    }
}

# While the computer thinks: the take-back is refused, and the computer's answer still lands.
set before [played]
g {
    ::probe_arm {
        uplevel #0 [.main.actions.take_back cget -command]
        set ::probe [list [.main.turn cget -text] [::played_now]]
    }
}
human_move
take_back_anyway
check "before thinking: refused" [expr {[count] == [llength $before] + 1}] [played]
check "thinking: the reply lands" [wait_for {[count] == [llength $before] + 2}] [played]
set probe [g {set ::probe}]
check "thinking: refused while the thinking line shows" [expr {[lindex $probe 1] == [llength $before] + 1}] $probe

# Just before the answer reaches the window: once the worker has started, the window is held
# busy for 1.5 s, so the worker plays the reply and its answer waits in the queue. A digit typed
# meanwhile redraws the buttons, and the take-back comes before the answer, which is then for a
# position taken back, and dropped.
settle 300
set before [played]
g {
    ::probe_arm {
        after 0 {
            after 1500
            set ::probe [list [.main.actions.history cget -text]]
            event generate . <KeyPress-9>
            lappend ::probe [.main.actions.history cget -text] [.main.actions.take_back instate !disabled]
            .main.actions.take_back invoke
            lappend ::probe [::played_now]
        }
    }
}
human_move
settle 2500
set probe [g {set ::probe}]
set n [llength $before]
check "late answer: not yet shown when the take-back came" [string match "*([expr {$n + 1}])" [lindex $probe 0]] $probe
check "late answer: the reply was already played" [string match "*([expr {$n + 2}])" [lindex $probe 1]] $probe
check "late answer: take-back accepted" [expr {[lindex $probe 2] == 1 && [lindex $probe 3] == $n}] $probe
settle 1500
check "late answer: dropped, the position stays" [expr {[played] eq $before}] [played]
check "late answer: the human to move" [g {.main.actions.take_back instate !disabled}]
check "late answer: the game goes on" [g {.main.actions.resign instate !disabled}]
puts "turn line: [g {.main.turn cget -text}]"
exit [expr {$failures > 0}]
