! Writes the expected listings of the molecules and free atoms built with the
! values below (the same literals as tests/library/molecules_write_test.cpp),
! with the record formats of the molecule printers, so that gfortran is the
! reference for the edit descriptors.  Build and run once from the
! repository root:
!   gfortran -o /tmp/gen_mol tools/gen_molecules_listing.f90 && /tmp/gen_mol
! The output files under tests/data/molecules/ are committed.
program gen_molecules_listing
  implicit none
  character(len=6) :: lab(3)
  character(len=4) :: sym(3)
  real :: xyz(3,3), codes(3,3), biso(3), occ(3), bcode(3), ocode(3), em(3,3)
  integer :: conn(3,3)
  real :: zero

  ! A placed molecule with all three tensors; one atom is a zero scatterer.
  lab = [character(len=6) :: 'C1', 'C2', 'X1']
  sym = [character(len=4) :: 'C', 'C', 'ZE']
  xyz = reshape([1.39, 0.0, 0.0, 0.695, 1.2038, -0.25, 5.0, 5.0, 5.0], [3,3])
  conn = reshape([0, 0, 0, 1, 0, 0, 2, 1, 0], [3,3])
  biso = [1.5, 2.25, 0.5]
  occ = [1.0, 0.5, 1.0]
  codes = 0.0
  codes(1,2) = 31.0
  bcode = [0.00002, 0.0, 0.0]
  ocode = [0.0, 41.0, 0.0]
  em = reshape([0.5, -0.75, 0.125, 0.25, 0.875, -0.5, 1.0, 0.0, -0.0625], [3,3])
  open(10, file='tests/data/molecules/listing_placed.txt', status='replace')
  call molecule(10, 'Benzene ring', 'C', .true., 'E', 'TLS', 3)
  close(10)

  ! The same atoms in a molecule outside a crystal: a dummy atom DU instead.
  sym(3) = 'DU'
  open(10, file='tests/data/molecules/listing_plain.txt', status='replace')
  call molecule(10, 'Pair', 'f', .false., 'E', 'TLS', 3)
  call molecule(10, ' ', 'Z', .true., 'e', 'tLs', 2)
  call molecule(10, 'Odd', 'Q', .false., 'P', '   ', 2)
  call molecule(10, 'Empty', 'c', .false., 'P', '   ', 0)
  close(10)

  open(10, file='tests/data/molecules/listing_free_atoms.txt', status='replace')
  write(10, '(a)') ' '
  write(10, '(a,i4)') ' => Number of Free Atoms: ', 2
  write(10, '(a)') ' '
  write(10, '(T5,a)') ' Atom      Chem        x/a        y/b        z/c       Occ     Biso'
  write(10, '(T5,a)') '===================================================================='
  write(10, '(T5,a,T16,a,T21,5f11.4)') 'Na1_long  ', 'Na', 0.125, 0.25, -0.5, 1.0, 0.75
  write(10, '(T5,a,T16,a,T21,5f11.4)') 'Cl1       ', 'Cl', 0.5, 0.5, 0.5, 0.5, 12345.6
  close(10)

contains

  subroutine molecule(lun, name, ctype, placed, rtype, flags, n)
    integer, intent(in) :: lun, n
    character(len=*), intent(in) :: name, ctype, rtype, flags
    logical, intent(in) :: placed
    character(len=82) :: head
    character(len=43) :: title
    real :: centre(3), sums(3), t(6), l(6), s(3,3), tc(6), lc(6), sc(3,3)
    integer :: i
    character(len=2) :: dummy
    centre = [0.25, 0.5, 0.125]
    t = [0.01, 0.02, 0.03, 0.001, -0.002, 0.003]
    tc = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    l = [1.5, 2.5, 3.5, -0.25, 0.125, 0.0]
    lc = 0.0
    lc(6) = 7.0
    s = reshape([0.1, 0.4, 0.7, 0.2, 0.5, 0.8, 0.3, 0.6, 0.9], [3,3])
    sc = reshape([11.0, 14.0, 17.0, 12.0, 15.0, 18.0, 13.0, 16.0, 19.0], [3,3])

    write(lun, '(/,/,a,a)') ' =>  MOLECULE of name :  ', trim(name)
    select case (ctype)
    case ('C', 'c')
      write(lun, '(a)') '            Type of Molecular description: CARTESIAN COORDINATES'
      head = 'Atom    Type        XC          YC          ZC    N1  N2  N3 '
    case ('F', 'f')
      write(lun, '(a)') '            Type of Molecular description: FRACTIONAL COORDINATES'
      head = 'Atom    Type        X           Y           Z     N1  N2  N3 '
    case ('S', 's')
      write(lun, '(a)') '            Type of Molecular description: SPHERICAL COORDINATES'
      head = 'Atom    Type    distance      Theta       Phi     N1  N2  N3 '
    case ('Z', 'z')
      write(lun, '(a)') '            Type of Molecular description: Z-MATRIX'
      head = 'Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 '
    case default
      write(lun, '(a)') '            Type of Molecular description: UNKNOWN '
      head = 'Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 '
    end select
    write(lun, '(a,i3)') '                          Number of atoms: ', n
    if (placed) then
      write(lun, '(a,3f11.5)') '         Fractional coordinates of centre: ', centre
      write(lun, '(a,3f11.5)') '                         Refinement codes: ', [11.0, 0.0, 0.0]
      title = '   Orientation POLAR angles (PHI,THE,CHI): '
      if (rtype == 'E') title = '   Orientation EULER angles (alp,bet,gam): '
      write(lun, '(a,3f11.5,a,3f9.5,a)') title, [30.0, 45.5, -60.0], &
        ' (radians:', [30.0d0, dble(45.5), -60.0d0] * 0.017453292519943295d0, ')'

      write(lun, '(a,3f11.5)') '                         Refinement codes: ', [0.0, 21.0, 0.0]
      if (flags(1:1) == 'T') then
        write(lun, '(a,6f11.5)') '       T-tensor (T11,T22,T33,T12,T13,T23): ', t
        write(lun, '(a,6f11.5)') '                         Refinement codes: ', tc
      end if
      if (flags(2:2) == 'L') then
        write(lun, '(a,6f11.5)') '       L-tensor (L11,L22,L33,L12,L13,L23): ', l
        write(lun, '(a,6f11.5)') '                         Refinement codes: ', lc
      end if
      if (flags(3:3) == 'S') then
        write(lun, '(a,3f11.5,tr5,3f11.5)') '       S-tensor             (S11,S12,S13): ', s(1,:), sc(1,:)
        write(lun, '(a,3f11.5,tr5,3f11.5)') '     + Refinement codes     (S21,S22,S23): ', s(2,:), sc(2,:)
        write(lun, '(a,3f11.5,tr5,3f11.5)') '                            (S31,S32,S33): ', s(3,:), sc(3,:)
      end if
      write(lun, '(t29,a)') head(1:61)//'     Biso        Occ '
      dummy = 'ZE'
    else
      write(lun, '(t29,a)') head(1:61)
      dummy = 'DU'
    end if
    sums = 0.0
    do i = 1, n
      if (sym(i) /= dummy) sums = sums + xyz(:,i)
      if (placed) then
        write(lun, '(t29,a,tr2,a,3f12.5,3i4,2f12.5)') lab(i), sym(i), xyz(:,i), conn(:,i), biso(i), occ(i)
        if (any(abs([codes(:,i), bcode(i), ocode(i)]) > 0.00001)) &
          write(lun, '(t41,3f12.5,tr12,2f12.5)') codes(:,i), bcode(i), ocode(i)
      else
        write(lun, '(t29,a,tr2,a,3f12.5,3i4       )') lab(i), sym(i), xyz(:,i), conn(:,i)
      end if
    end do
    if (index('CcFf', ctype) > 0) then
      zero = real(n)
      write(lun, '(//,a,3F10.5)') '  => Geometrical centre of molecule ( '//trim(name)//' ):', sums / zero
    end if
    write(lun, '(/,a)') '  => Euler Matrix of molecule ( '//trim(name)//' ):'
    do i = 1, 3
      write(lun, '(t29,3f10.5)') em(i,:)
    end do
  end subroutine molecule

end program gen_molecules_listing
